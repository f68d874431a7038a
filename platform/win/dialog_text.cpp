// Dialog text at the code page 932 boundary. Controls keep wide text, as the system's do; the
// narrow calls convert without ever failing, so a damaged string still shows what it can.
#include <string>

#include "platform/codepage/codepage.h"
#include "platform/win/dialog_object.h"

namespace platform::win {
namespace {

constexpr wchar_t kUnknownCharacter = 0x30FB;  // KATAKANA MIDDLE DOT

bool IsLeadByteOfText(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace

std::wstring DialogTextFromAnsi(const char* text) {
  if (!text) return L"";
  const std::string_view narrow(text);
  std::wstring wide;
  if (codepage::to_wide(narrow, codepage::kShiftJis, wide)) return wide;
  // Character by character, so one bad byte costs one character.
  wide.clear();
  for (size_t i = 0; i < narrow.size();) {
    const size_t length = IsLeadByteOfText(static_cast<unsigned char>(narrow[i])) && i + 1 < narrow.size() ? 2 : 1;
    std::wstring piece;
    if (codepage::to_wide(narrow.substr(i, length), codepage::kShiftJis, piece) && !piece.empty()) {
      wide += piece;
    } else {
      wide += kUnknownCharacter;
    }
    i += length;
  }
  return wide;
}

std::string DialogTextToAnsi(const std::wstring& text) {
  std::string narrow;
  if (codepage::from_wide(text, codepage::kShiftJis, narrow)) return narrow;
  narrow.clear();
  for (wchar_t c : text) {
    std::string piece;
    if (codepage::from_wide(std::wstring_view(&c, 1), codepage::kShiftJis, piece)) {
      narrow += piece;
    } else {
      narrow += '?';
    }
  }
  return narrow;
}

}  // namespace platform::win
