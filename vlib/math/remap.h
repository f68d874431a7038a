#pragma once
// Linear remap of x from [a, b] onto [c, d], unclamped.

namespace velkor {

// c + (d - c) * t with t = (x - a) / (b - a), t = 1 when a equals b; c when c equals d.
float remap(float x, float a, float b, float c, float d);

}  // namespace velkor
