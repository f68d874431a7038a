#pragma once
// The growing quads of the talismans' strikes and bursts: from a start size to an end size, an
// alpha envelope, drawn over the scene unless depth-tested, optionally started late.
#include <cstdint>

#include "platform/gfx/math/d3dx_math.h"

class CBillboard;

namespace efEffect {

struct burst_quad_t {
  const char* texture;
  float start_half;
  float end_half;
  uint32_t colour;
  int layer;
  double lifetime;
  float fade_in_end;
  float fade_out_start;
  bool depth_test = false;
  bool lying_flat = false;  // a flat world quad instead of a screen-facing one
};

// Registered with its texture; null when its manager refuses it.
CBillboard* SpawnBurstQuad(const burst_quad_t& quad, const D3DXVECTOR3& at, double delay);

}  // namespace efEffect
