/*
 * Finds in one forward pass where the first non-space character starts and where the last one
 * ends, then returns that range. A walk back from the end could not tell a trail byte from a
 * character of its own.
 */
#include "vlib/text/cp932_trim.h"

#include <cstddef>

#include "vlib/text/cp932_lead_byte.h"

namespace velkor {
namespace {

constexpr unsigned char kWideSpaceLead = 0x81;
constexpr unsigned char kWideSpaceTrail = 0x40;

bool is_narrow_space(unsigned char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

}  // namespace

basic_string_t<char> trim_cp932(const basic_string_t<char>& text) {
  const char* bytes = text.c_str();
  const std::size_t length = static_cast<std::size_t>(text.length());
  std::size_t first = length;  // start of the first character that is not a space
  std::size_t end = 0;         // end of the last such character
  for (std::size_t at = 0; at < length;) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // A lead byte as the last byte counts as one narrow character that is no space, so it is kept.
    const bool wide = IsCp932LeadByte(byte) && at + 1 < length;
    const std::size_t size = wide ? 2 : 1;
    const bool space = wide ? byte == kWideSpaceLead && static_cast<unsigned char>(bytes[at + 1]) == kWideSpaceTrail
                            : is_narrow_space(byte);
    if (!space) {
      if (first == length) first = at;
      end = at + size;
    }
    at += size;
  }
  if (first == length) return {};
  // Nothing to trim, so the result shares the block of the input.
  if (first == 0 && end == length) return text;
  return basic_string_t<char>(bytes + first, static_cast<std::ptrdiff_t>(end - first));
}

}  // namespace velkor
