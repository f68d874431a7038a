#pragma once
// Quoted text in the settings file: narrow text in the system ANSI code page written as
// readable UTF-8 between double quotes, with escapes for what UTF-8 cannot carry exactly.
//   \\  \"  \r  \n  \t   the character
//   \xHH                 one byte of the narrow text (a control byte, or bytes that have no
//                        character or would not convert back to the same bytes)
#include <string>
#include <string_view>

namespace platform::registry {

std::string quote_narrow_text(std::string_view narrow);

// Reads a quoted text at `text[position]` (which must be the opening quote) and moves
// `position` past the closing quote. False for anything malformed.
bool unquote_narrow_text(std::string_view text, size_t& position, std::string& narrow);

}  // namespace platform::registry
