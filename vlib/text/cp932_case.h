#pragma once
// Letter case of code page 932 text: only single-byte ASCII letters change; the trail byte of a
// double-byte character is never taken for a letter.
#include <string>
#include <string_view>

#include "vlib/text/cp932_lead_byte.h"

std::string UpperCaseCp932(std::string_view text);
// The same into `out`, whose storage is reused.
void UpperCaseCp932Into(std::string_view text, std::string& out);
std::string LowerCaseCp932(std::string_view text);
// Whether LowerCaseCp932(a) == LowerCaseCp932(b), without making either.
bool SameIgnoringCaseCp932(std::string_view a, std::string_view b);
