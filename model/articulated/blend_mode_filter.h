#pragma once
// Which parts a drawing or a measurement takes, by blend mode.
#include <algorithm>
#include <span>

namespace articulated {

// Blend modes (PartBlendMode) in ascending order; empty admits every part.
using BlendModeFilter = std::span<const int>;

inline bool PassesFilter(BlendModeFilter filter, int blend_mode) {
  return filter.empty() || std::binary_search(filter.begin(), filter.end(), blend_mode);
}

}  // namespace articulated
