/*
 * Rescales a value between ranges without dividing by an empty one.
 */
#include "vlib/math/remap.h"

namespace velkor {

float remap(float x, float a, float b, float c, float d) {
  const float t = a == b ? 1.0f : (x - a) / (b - a);
  return c == d ? c : c + (d - c) * t;
}

}  // namespace velkor
