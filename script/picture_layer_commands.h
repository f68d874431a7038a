#pragma once
// `_layer` and `_l2d_layer`: colour and picture layers by name.
#include <cstdint>

struct PictureLayerArgs {
  const char* file = "";
  const char* name = "";
  int32_t a = 0, r = 0, g = 0, b = 0;
  int32_t priority = -1;
  double width = -1, height = -1;
};

void RunLayerCommand(const PictureLayerArgs& args);
void RunLive2DLayerCommand(const char* file, const char* name);
