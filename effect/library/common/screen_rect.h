#pragma once
// A billboard's rectangle (left, top, right, bottom) as whole units for the effect test scene.
#include "platform/win/types.h"
#include "vlib/math/rounding.h"

namespace efEffect {

inline platform::win::RECT ToScreenRect(const float r[4]) {
  platform::win::RECT rect;
  rect.left = velkor::truncate_to_int32(r[0]);
  rect.top = velkor::truncate_to_int32(r[1]);
  rect.right = velkor::truncate_to_int32(r[2]);
  rect.bottom = velkor::truncate_to_int32(r[3]);
  return rect;
}

}  // namespace efEffect
