/*
 * Turns code page 932 text into percent-escapes and raw bytes into base64, each in one pass into a
 * string reserved for its longest possible result.
 */
#include "vlib/text/web_encoding.h"

#include <cstring>

#include "vlib/text/cp932_lead_byte.h"

namespace {

void AppendEscape(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string UrlEncodeText(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 1) * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\0') break;
    // Both bytes of a pair are escaped, even a trail byte that looks like a letter: 83 41 gives
    // %83%41. A lead byte with nothing after it falls through and is escaped alone.
    if (IsCp932LeadByte(c) && i + 1 < text.size() && text[i + 1] != '\0') {
      AppendEscape(out, c);
      AppendEscape(out, static_cast<unsigned char>(text[++i]));
    } else if (std::strchr(";/?:@&=+,$#%<>\"", c)) {
      AppendEscape(out, c);
    } else if (static_cast<signed char>(c) > 0x20) {
      out += static_cast<char>(c);
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

std::string EncodeBase64Text(const void* data, size_t length, bool escape, bool line_breaks) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  // Six bits go into each character, rounded up: 4 bytes need 6 characters before padding.
  const size_t characters = (length * 8 + 5) / 6;
  out.reserve(characters * 3 + characters / 76 * 2 + 4);
  size_t written = 0;
  auto put = [&](unsigned value) {
    const char c = kAlphabet[value & 0x3F];
    if (escape && c == '+') out += "%2b";
    else if (escape && c == '/') out += "%2f";
    else out += c;
    // The count is of base64 characters, not output bytes, so escapes disturb neither line breaks
    // nor padding.
    if (++written % 76 == 0 && line_breaks) out += "\r\n";
  };
  size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    put(group >> 18);
    put(group >> 12);
    put(group >> 6);
    put(group);
  }
  // One left-over byte gives two characters, the second filled up with zero bits: 01 becomes AQ==.
  if (length - i == 1) {
    const unsigned group = bytes[i] << 16;
    put(group >> 18);
    put(group >> 12);
  } else if (length - i == 2) {
    const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8);
    put(group >> 18);
    put(group >> 12);
    put(group >> 6);
  }
  while (written % 4 != 0) {
    out += '=';
    ++written;
  }
  return out;
}
