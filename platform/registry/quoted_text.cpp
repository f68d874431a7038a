/*
 * Turns narrow text in the ANSI code page into a quoted UTF-8 string and back without losing
 * bytes. Quoting writes a character as UTF-8 only if it converts back to the same bytes, and as
 * \xNN escapes otherwise. Unquoting converts the runs between escapes and appends escaped bytes
 * unconverted.
 */
#include "platform/registry/quoted_text.h"

#include <cstdio>

#include "platform/codepage/codepage.h"

namespace platform::registry {
namespace {

namespace cp = platform::codepage;

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void append_byte_escape(std::string& out, unsigned char byte) {
  // Room for backslash, x, two digits and the terminating zero.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A run of UTF-8 text from the file, back to narrow bytes.
bool append_utf8_run(std::string_view utf8, std::string& narrow) {
  // An empty conversion result counts as failure below, so an empty run, as between two adjacent
  // escapes, has to be accepted first.
  if (utf8.empty()) return true;
  const std::wstring wide = cp::utf8_to_wide(utf8);
  if (wide.empty()) return false;
  std::string bytes;
  if (!cp::from_wide(wide, cp::kAnsi, bytes)) return false;
  narrow += bytes;
  return true;
}

}  // namespace

std::string quote_narrow_text(std::string_view narrow) {
  std::string out = "\"";
  for (size_t i = 0; i < narrow.size();) {
    const auto c = static_cast<unsigned char>(narrow[i]);
    if (c < 0x80) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7F) append_byte_escape(out, c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // Both bytes of a two-byte character are taken together, because the second may equal an ASCII
    // character such as the backslash 0x5C and must not be escaped as one. A lead byte at the very
    // end is tried alone.
    const size_t length = (is_lead_byte(c) && i + 1 < narrow.size()) ? 2 : 1;
    const std::string_view unit = narrow.substr(i, length);
    std::wstring wide;
    std::string back;
    // Needs exactly one wide character outside the control range 0x80 to 0x9F and an exact way
    // back. Where two byte codes share one character, only the one the conversion returns passes;
    // the other is kept as escapes.
    if (cp::to_wide(unit, cp::kAnsi, wide) && wide.size() == 1 && !(wide[0] >= 0x80 && wide[0] <= 0x9F) &&
        cp::from_wide(wide, cp::kAnsi, back) && back == unit) {
      out += cp::wide_to_utf8(wide);
    } else {
      for (char byte : unit) append_byte_escape(out, static_cast<unsigned char>(byte));
    }
    i += length;
  }
  out += '"';
  return out;
}

// position moves just past the closing quote, and only on success: for "ab"=1 it goes from 0 to 4.
// After a failure narrow may hold a partial result.
bool unquote_narrow_text(std::string_view text, size_t& position, std::string& narrow) {
  if (position >= text.size() || text[position] != '"') return false;
  narrow.clear();
  size_t i = position + 1;
  size_t run_start = i;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      if (!append_utf8_run(text.substr(run_start, i - run_start), narrow)) return false;
      position = i + 1;
      return true;
    }
    if (c != '\\') {
      ++i;
      continue;
    }
    // The pending run is flushed before the escape so that the output keeps its order. Bytes
    // within a multi-byte UTF-8 character are 0x80 or higher, so the scan cannot mistake one for a
    // quote or backslash.
    if (!append_utf8_run(text.substr(run_start, i - run_start), narrow)) return false;
    if (i + 1 >= text.size()) return false;
    switch (text[i + 1]) {
      case '\\': narrow += '\\'; i += 2; break;
      case '"': narrow += '"'; i += 2; break;
      case 'r': narrow += '\r'; i += 2; break;
      case 'n': narrow += '\n'; i += 2; break;
      case 't': narrow += '\t'; i += 2; break;
      case 'x': {
        if (i + 3 >= text.size()) return false;
        const int high = hex_value(text[i + 2]), low = hex_value(text[i + 3]);
        if (high < 0 || low < 0) return false;
        // \x8F gives 8 * 16 + 15 = 143.
        narrow += static_cast<char>(high * 16 + low);
        i += 4;
        break;
      }
      default: return false;
    }
    run_start = i;
  }
  return false;  // no closing quote
}

}  // namespace platform::registry
