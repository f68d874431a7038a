#pragma once
// Code page 932 text cut to a byte limit without splitting a double-byte character.
#include <cstddef>
#include <string>
#include <string_view>

// The longest start of `text` of at most `limit` bytes that does not end between a lead byte and
// its trail byte; the whole text when it fits.
std::string CutCp932(std::string_view text, size_t limit);
