#pragma once
// What the script bindings of the numbered variables and the game mode do once their arguments
// are fetched: script numbers in, plain values out, never a script error.
#include <cstddef>
#include <cstdint>

#include "vlib/text/basic_string.h"

namespace velkor::data {

// A script number as a variable index: truncated toward zero; -1 or less, 2^32 or more and NaN
// give 4294967295, an index that is always absent.
std::uint32_t variable_index_from_number(double number);
// A script number as a signed 32-bit value: truncated toward zero; out of range or NaN give
// -2147483648.
std::int32_t signed_from_number(double number);

double DAT_GetSigned(double index);
double DAT_GetUnsigned(double index);
void DAT_SetSigned(double index, double value);
void DAT_SetUnsigned(double index, double value);
double DAT_GetReal(double index);
void DAT_SetReal(double index, double value);
// The text stays valid while the variable keeps it.
const string_t& DAT_GetString(double index);
// A null text is the script's nil: like the empty text, it clears the variable.
void DAT_SetString(double index, const char* text, std::size_t length);

bool DAT_IsMazeLike();
double DAT_GetMazeRank();

}  // namespace velkor::data
