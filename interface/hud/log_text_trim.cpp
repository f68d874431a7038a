/*
 * Walks a text once, character by character, noting where the first non-space character starts and
 * where the last one ends, then returns that span.
 */
#include "interface/hud/log_text_trim.h"

namespace velkor::Interface {
namespace {

bool is_lead_byte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9f) || (byte >= 0xe0 && byte <= 0xfc); }

bool is_ascii_space(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

}  // namespace

basic_string_t<char> trim_log_text(const basic_string_t<char>& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  const int length = text.length();
  int first = -1;
  int end = 0;
  for (int at = 0; at < length;) {
    // A lead byte in last place counts as one byte wide, so the scan never reads past the text.
    const int width = is_lead_byte(bytes[at]) && at + 1 < length ? 2 : 1;
    const bool space = width == 2 ? (bytes[at] == 0x81 && bytes[at + 1] == 0x40) : is_ascii_space(bytes[at]);
    if (!space) {
      if (first < 0) first = at;
      // For " ab ", first is 1 and end is 3: two bytes are kept.
      end = at + width;
    }
    at += width;
  }
  if (first < 0) return {};
  if (first == 0 && end == length) return text;
  return basic_string_t<char>(text.c_str() + first, end - first);
}

}  // namespace velkor::Interface
