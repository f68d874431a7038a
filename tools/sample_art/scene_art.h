#pragma once
// The sample scene's pictures: the room background, its night patch, the wipe rule and the two
// room pictures the title's gallery opens.
#include "tools/sample_art/canvas.h"

namespace sample_art {

// "visual\bg_room": 1280 x 720, a room by day with a window.
Canvas RoomBackground();
// "visual\bg_room_night": the window and the wall around it at night, to be patched onto the
// room at kNightPatchX, kNightPatchY (inside the top-left 512 x 512, so the patch limit keeps it).
inline constexpr int kNightPatchX = 120;
inline constexpr int kNightPatchY = 80;
Canvas RoomNightPatch();
// The gallery's pictures "visual\room01" and "visual\room02": the whole room by day and by
// night, 1280 x 720 each.
Canvas GalleryRoom(int number);
// "trans\wipe": 320 x 180, grey and alpha rising diagonally from the top-left corner.
Canvas WipeRule();

}  // namespace sample_art
