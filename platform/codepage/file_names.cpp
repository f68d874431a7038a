/*
 * Maps file name bytes to wide text and back without losing bytes that are not UTF-8. Reading
 * tries to decode a sequence at each position and escapes a single byte when that fails; writing
 * undoes the escapes first and encodes the remaining characters as UTF-8.
 */
#include "platform/codepage/file_names.h"

#include <cstdint>

namespace platform::codepage {
namespace {

constexpr char32_t kEscapeBase = 0xDC00;  // + the byte (0x80..0xFF)

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when the bytes there
// are not one (overlong forms, surrogates and values past U+10FFFF included).
size_t decode_utf8(std::string_view text, size_t at, char32_t& out) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) {
    out = lead;
    return 1;
  }
  size_t length;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, out = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, out = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, out = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
    out = (out << 6) | (byte(i) & 0x3F);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
  if (out < minimum || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return 0;
  return length;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::wstring file_name_to_wide(std::string_view name) {
  std::wstring out;
  out.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    char32_t c = 0;
    const size_t length = decode_utf8(name, at, c);
    if (length == 0) {
      // Only bytes from 0x80 up get here, as a smaller one always decodes; 0xFF becomes U+DCFF.
      out += static_cast<wchar_t>(kEscapeBase + static_cast<uint8_t>(name[at]));
      // Steps over one byte only, so that the bytes after it get their own try: E3 41 gives U+DCE3
      // and then 'A'.
      ++at;
    } else {
      out += static_cast<wchar_t>(c);
      at += length;
    }
  }
  return out;
}

std::string wide_to_file_name(std::wstring_view text) {
  std::string out;
  wide_to_file_name(text, out);
  return out;
}

bool wide_to_file_name(std::wstring_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (wchar_t wc : text) {
    const auto c = static_cast<char32_t>(wc);
    // Must come before the surrogate test below, which would reject the escapes too.
    if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
      out += static_cast<char>(c - kEscapeBase);
    } else if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.clear();
      return false;
    } else {
      append_utf8(out, c);
    }
  }
  return true;
}

}  // namespace platform::codepage
