#pragma once
// Conversions between the code pages the game speaks: its narrow text is code page 932,
// file names on Linux are UTF-8, the log file is UTF-16LE, and wide text (wchar_t) is UTF-32.
#include <string>
#include <string_view>

namespace platform::codepage {

inline constexpr unsigned kShiftJis = 932;   // the system ANSI code page of this port
inline constexpr unsigned kUtf8 = 65001;
inline constexpr unsigned kUtf16Le = 1200;

// The code page that stands for "the system ANSI code page" (and the thread's).
inline constexpr unsigned kAnsi = kShiftJis;

// Narrow text in `code_page` to wide text. Returns false (and leaves `out` empty)
// when the code page is unknown or the text holds an invalid sequence.
bool to_wide(std::string_view text, unsigned code_page, std::wstring& out);

// Wide text to narrow text in `code_page`. Characters the code page lacks fail the conversion.
bool from_wide(std::wstring_view text, unsigned code_page, std::string& out);

// Conveniences for the edges of the system.
std::string wide_to_utf8(std::wstring_view text);          // invalid input gives ""
std::wstring utf8_to_wide(std::string_view text);          // invalid input gives L""
std::u16string wide_to_utf16(std::wstring_view text);      // UTF-32 -> UTF-16 (surrogate pairs)
void wide_to_utf16(std::wstring_view text, std::u16string& out);  // the same into `out`, kept storage
std::wstring utf16_to_wide(std::u16string_view text);

// Whether iconv knows `code_page`.
bool is_supported(unsigned code_page);

}  // namespace platform::codepage
