/*
 * Converts the text in one go if all of it is valid, and otherwise character by character, so that
 * a bad byte costs only itself.
 */
#include "tools/data/terminal_text.h"

#include <cstdio>
#include <string_view>

#include "platform/codepage/codepage.h"

namespace {

namespace codepage = platform::codepage;

bool IsLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

}  // namespace

std::string ToTerminalText(const std::string& text) {
  std::wstring wide;
  if (codepage::to_wide(text, codepage::kShiftJis, wide)) return codepage::wide_to_utf8(wide);
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out += text[i++];
      continue;
    }
    // A lead byte at the very end has no partner and is tried alone.
    const std::size_t length = IsLeadByte(byte) && i + 1 < text.size() ? 2 : 1;
    if (codepage::to_wide(std::string_view(text).substr(i, length), codepage::kShiftJis, wide)) {
      out += codepage::wide_to_utf8(wide);
      i += length;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
      // Only one byte is skipped even if a pair failed, so the second byte gets its own try.
      ++i;
    }
  }
  return out;
}
