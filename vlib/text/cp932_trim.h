#pragma once
// White space trimmed from both ends of a code page 932 text, walked character by character so
// that a trail byte is never taken for a space and the full-width space counts as one.
#include "vlib/text/basic_string.h"

namespace velkor {

// A text of white space only becomes the empty string.
basic_string_t<char> trim_cp932(const basic_string_t<char>& text);

}  // namespace velkor
