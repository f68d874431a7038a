// How the balloon cuts its texts into lines and where the parts land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/panel/balloon_lines.h"

namespace {

using velkor::camp::balloon_line_t;

// Checks how a balloon text is cut into lines with the row advance of each, and how a row and a
// column become a position. Split copies the splitter's result into Line values, which can be
// compared and printed, so a failed case shows both lists in full.
struct Line {
  std::string text;
  int32_t advance;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "{\"" << line.text << "\", " << line.advance << "}";
}

std::vector<Line> Split(const char* text) {
  std::vector<Line> lines;
  for (const balloon_line_t& line : velkor::camp::split_balloon_lines(text))
    lines.push_back({line.text.c_str(), line.advance});
  return lines;
}

TEST(CampBalloonLines, SeparatorsAndTheirAdvances) {
  struct Case {
    const char* text;
    std::vector<Line> lines;
  };
  // Only a line ended by a bare \n advances by 1; a slash, a \r, a \r\n pair and the end of the
  // text give 4. A separator at the end leaves an empty last line, while an empty text has no
  // lines at all.
  for (const Case& c : {
           Case{"", {}},
           Case{"sword", {{"sword", 4}}},
           Case{"sharp/keen", {{"sharp", 4}, {"keen", 4}}},
           Case{"sharp\nkeen", {{"sharp", 1}, {"keen", 4}}},
           Case{"sharp\r\nkeen", {{"sharp", 4}, {"keen", 4}}},
           Case{"sharp\rkeen", {{"sharp", 4}, {"keen", 4}}},
           Case{"a//b\n", {{"a", 4}, {"", 4}, {"b", 1}, {"", 4}}},
           Case{"\r\n", {{"", 4}, {"", 4}}},
           // 0x95 0x5c is one character whose second byte is a backslash, not a separator.
           Case{"\x95\x5c/x", {{"\x95\x5c", 4}, {"x", 4}}},
       }) {
    EXPECT_EQ(Split(c.text), c.lines) << "\"" << c.text << "\"";
  }
}

TEST(CampBalloonLines, PartPlacement) {
  struct Case {
    int32_t row;
    float y;
  };
  // The expected values follow 16 + 7 * row, so row 4 gives 44. Negative rows are not clamped: row
  // -3 gives -5.
  for (const Case& c : {Case{0, 16.0f}, Case{1, 23.0f}, Case{4, 44.0f}, Case{17, 135.0f}, Case{-3, -5.0f}}) {
    EXPECT_EQ(velkor::camp::balloon_part_y(c.row), c.y) << c.row;
  }
  EXPECT_EQ(velkor::camp::balloon_part_x(89.0), 890.0f);
  EXPECT_EQ(velkor::camp::balloon_part_x(0.25), 2.0f) << "2.5 rounds to the even neighbour";
  EXPECT_EQ(velkor::camp::balloon_part_x(0.35), 4.0f);
}

}  // namespace
