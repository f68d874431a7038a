#include "camp/panel/balloon_lines.h"

#include "vlib/math/rounding.h"

namespace velkor::camp {

// Code page 932 trail bytes start at 0x40, so "/", CR and LF in the bytes are always whole
// characters and the text can be cut without widening it.
std::vector<balloon_line_t> split_balloon_lines(const string_t& text) {
  std::vector<balloon_line_t> lines;
  if (text.empty()) return lines;
  const char* const bytes = text.c_str();
  const int length = text.size();
  int start = 0;
  for (int at = 0; at < length; ++at) {
    const char c = bytes[at];
    if (c != '/' && c != '\r' && c != '\n') continue;
    int32_t advance = 4;
    int next = at + 1;
    if (c == '\r' && next < length && bytes[next] == '\n')
      ++next;
    else if (c == '\n')
      advance = 1;
    lines.push_back(balloon_line_t{string_t(bytes + start, at - start), advance});
    start = next;
    at = next - 1;
  }
  lines.push_back(balloon_line_t{string_t(bytes + start, length - start), 4});
  return lines;
}

float balloon_part_x(double x) { return static_cast<float>(round_half_even(x * 20.0 * 0.5)); }

float balloon_part_y(int32_t row) { return static_cast<float>(round_half_even(row * 2800.0 / 100.0 * 0.25 + 20.0 - 3.75)); }

}  // namespace velkor::camp
