#pragma once
// `_effect`: pages collected in a buffer, then handed to a layer in one go.
#include <cstdint>
#include <vector>

#include "device/sprite/scenario_layer.h"

struct LayerEffectArgs {
  int32_t type = 0;
  double x = 0, y = 0;
  int32_t a = 0, r = 0, g = 0, b = 0;
  const char* text = "";
  double time = 0;
  int32_t ease = 0;
};

// Type 0 hands the buffer to the layer named by the text (the last layer when empty; a prefix
// match) and empties it; any other type appends one page built from the arguments.
void RunLayerEffect(const LayerEffectArgs& args);

// The pages waiting for a type-0 call.
std::vector<AnimePage>& LayerEffectBuffer();
