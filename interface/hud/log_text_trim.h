#pragma once
// Trimming of a code page 932 text: ASCII white space and the full-width space (0x81 0x40) at
// both ends go; a double-byte character's trail byte is never taken for a space.
#include "vlib/text/basic_string.h"

namespace velkor::Interface {

basic_string_t<char> trim_log_text(const basic_string_t<char>& text);

}  // namespace velkor::Interface
