#pragma once
// How the balloon cuts a description into lines and where a line lands in the balloon.
#include <cstdint>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::camp {

struct balloon_line_t {
  string_t text;
  int32_t advance = 4;  // in rows of 7 pixels: a lone line feed moves a quarter line
};

// "/", CR LF and a lone CR start a new text line; a lone LF moves down a quarter line.
std::vector<balloon_line_t> split_balloon_lines(const string_t& text);

// Pixel position of a part at x (units of 10 pixels) and row (units of 7 pixels).
float balloon_part_x(double x);
float balloon_part_y(int32_t row);

}  // namespace velkor::camp
