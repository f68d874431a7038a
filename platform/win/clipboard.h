#pragma once
// The clipboard's text. Wide text in, wide text out; the system holds UTF-8.
#include <string>
#include <string_view>

namespace platform::win {

bool SetClipboardUnicodeText(std::wstring_view text);
// Empty when the clipboard holds no text.
std::wstring GetClipboardUnicodeText();

}  // namespace platform::win
