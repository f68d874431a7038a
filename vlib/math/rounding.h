#pragma once
// Rounding to the nearest integer value with ties to even, and float-to-integer truncation with
// the result the x86 conversion gives where C++ leaves it undefined.
#include <cstdint>

namespace velkor {

double round_half_even(double value);
float round_half_even(float value);

// Truncation toward zero; NaN and values whose truncation lies outside the 32-bit range give
// 0x80000000, as the processor's conversion does.
std::int32_t truncate_to_int32(double value);

}  // namespace velkor
