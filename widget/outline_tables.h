#pragma once
// Offset sets for shadows and outlines under font texts: every set draws the text once per
// offset in the outline colour before the text itself goes on top.
#include <vector>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::widget {

struct outline_set_t {
  std::vector<D3DXVECTOR2> offsets;
  float weight;    // share of the text's alpha that each copy gets
  float exponent;  // fourth root of the number of offsets
};

// The set an outline mode (1 shadow, 2 outline, 3 thick outline) uses at a font pixel size;
// null for mode 0 or an unknown mode. Built once, kept for the life of the process.
const outline_set_t* outline_set(int mode, unsigned pixel_size);

// The factor a set's offsets are scaled by at a pixel size (taken as at least 1).
float outline_offset_factor(unsigned pixel_size);

// The set's offsets scaled for the pixel size; kept per set and size.
const std::vector<D3DXVECTOR2>& scaled_outline_offsets(const outline_set_t& set, unsigned pixel_size);

// The alpha of every outline copy for a drawn text alpha `a`.
int outline_alpha(int a, const outline_set_t& set);

}  // namespace velkor::widget
