#pragma once
// The Japanese line-breaking sets of the message layout, compared by code page 932 character.
#include <string_view>

// Bytes of the character at the start of `text` (1 or 2; a lead byte at the end counts as 1).
size_t Cp932CharBytes(std::string_view text);
// May not begin a line ("、", "。", "」", small kana ...).
bool IsLineStartForbidden(std::string_view character);
// An opening bracket or the ideographic space: no indentation before it.
bool IsOpeningCharacter(std::string_view character);
// The indentation prefix, one ideographic space.
extern const char* const kIndentPrefix;
