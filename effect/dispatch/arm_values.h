#pragma once
// The request values as the arms read them: the size of a scale of 0, the colour of a variant
// and parameters given as whole floats.
#include <cstddef>
#include <cstdint>

#include "effect/dispatch/effect_request.h"

namespace efEffect {

// Ids 63, 64 and 633 take 5 for a scale of exactly 0; 601, 629 and 630 take 6; 602 and 632
// take 7, as do 87 and 387; 672 takes 3. Every other scale and id passes unchanged.
float ScaleForZero(int32_t id, float scale);

// A float parameter as the count or selector it stands for (truncated toward zero; NaN and
// values beyond 32 bits give 0x80000000).
int32_t WholeParam(SEffectParam param);

// Variants 1 to count pick an entry of the arm's list; any other value keeps the default.
template <class T, size_t N>
T PickVariant(int32_t variant, const T (&choices)[N], T fallback) {
  return variant >= 1 && static_cast<size_t>(variant) <= N ? choices[variant - 1] : fallback;
}

}  // namespace efEffect
