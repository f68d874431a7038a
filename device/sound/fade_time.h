#pragma once
// A fade's length from script seconds: negative and NaN times fade at once, and times beyond
// the timer's range are capped rather than wrapped.
#include <cstdint>

inline uint32_t FadeMilliseconds(double seconds) {
  const double ms = seconds * 1000.0;
  if (!(ms > 0.0)) return 0;
  if (ms >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(ms);
}
