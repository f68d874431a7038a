#pragma once
// File names between Linux and wide text. A Linux file name is any byte sequence; most are
// UTF-8, but a folder made by another program may hold bytes that are not. Each byte that is
// not part of valid UTF-8 becomes the lone surrogate U+DC80..U+DCFF in wide text and turns back
// into the same byte, so every folder the file system can hold survives the round trip.
#include <string>
#include <string_view>

namespace platform::codepage {

std::wstring file_name_to_wide(std::string_view name);
// "" when the text holds a character no file name can carry (another lone surrogate, a value
// beyond U+10FFFF) or a zero.
std::string wide_to_file_name(std::wstring_view text);
// The same into `out`, which keeps its storage; false (and `out` empty) where the above gives "".
bool wide_to_file_name(std::wstring_view text, std::string& out);

}  // namespace platform::codepage
