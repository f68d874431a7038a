#pragma once
// `_sprite`: an animated sprite layer placed on the game area by fractions of its size.
#include <cstdint>

struct SpriteLayerArgs {
  const char* file = "";
  const char* name = "";  // empty: "sp%04d" with the next number
  double x = 0, y = 0;
  const char* animation = "";
  bool loop = false;
};

void RunSpriteCommand(const SpriteLayerArgs& args);
// The counter behind generated names (tests and the scenario reset put it back to 0).
extern int32_t g_SpriteNameCounter;
