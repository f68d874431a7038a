#pragma once
// What travels from a field map's load through the model loader to the field material set-up,
// and comes back: the option bits and the water that the set-up found.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CXFileExtend;

struct SFieldLoadContext {
  CXFileExtend* extend = nullptr;
  void* user = nullptr;  // passed through unchanged
  uint32_t flags = 0;    // OR of the option bits of every subset set up
  // Water subsets: x and z summed; y the highest height found.
  D3DXVECTOR3 water_sum_a{0.0f, 0.0f, 0.0f};
  // Water subsets: x and z summed; y the lowest height found.
  D3DXVECTOR3 water_sum_b{0.0f, 0.0f, 0.0f};
  // The most upward vertex normal found on water subsets.
  D3DXVECTOR3 water_normal{0.0f, 0.0f, 0.0f};
  uint32_t water_count = 0;
};

// Merges what a first load of a path found into the field render state: the features, and the
// water plane pulled halfway toward the new one.
void MergeFieldLoadIntoRenderState(const SFieldLoadContext& context);
