#pragma once
// Standing pictures: character pictures from the "stand" folder placed at one of eleven stage
// slots, shown, moved, replaced by another expression or removed with a fade.
#include <cstdint>

class CLayer;

// One row of the slot table: the place as fractions of the game area, the scale (times the
// screen scale) and the layer priority. Slot 1 means "keep the current place".
struct StandSlot {
  float x;
  float y;
  float scale;
  int32_t priority;
};
inline constexpr int kStandSlotCount = 11;
// Null outside 0..10.
const StandSlot* FindStandSlot(int slot);

// Shows `picture` ("stand\<picture>") at `slot`, or moves or replaces the character's picture
// already shown; an empty picture fades out the picture in that place. `layer` names the layer
// (null or empty: the picture's name). Answers the picture's layer, null when none is shown.
CLayer* ShowStandPicture(const char* picture, int slot, double fade, int ease, const char* layer);

// The script command: the effects setting and skipping decide the fade (a negative fade is
// 0.3 s); an empty picture with slot 1 fades the screen and removes every standing picture.
void RunStandCommand(const char* picture, int slot, double fade, int ease);
