#pragma once
// Texts of the text database used as printf formats by the panels. The icon codes they take go
// into "{%02x}" tags, which the data helpers of the item texts do not read, so the panels check
// their formats here: a text whose conversions are not exactly the expected kinds in order is
// shown as it is, with one log line.
#include <cstdint>
#include <string_view>

#include "vlib/text/basic_string.h"

namespace velkor::camp {

// `kinds` holds 'i' (an integer: d, i, u, x, X or c) or 's' (a text) per argument; the variadic
// arguments must be int32_t and const char* accordingly.
string_t format_panel_text(const string_t& format, const char* kinds, ...);

// Whether the format's conversions are exactly `kinds`.
bool panel_format_fits(const string_t& format, std::string_view kinds);

}  // namespace velkor::camp
