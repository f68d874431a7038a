// White space trimmed from code page 932 texts, the full-width space included.
#include "vlib/text/cp932_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velkor::basic_string_t;
using velkor::trim_cp932;

TEST(Cp932Trim, TrimsNarrowAndFullWidthSpacesAtBothEnds) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {" \t a b \r\n", "a b"},
      {"\x81\x40text\x81\x40", "text"},
      {"\x81\x40 \x81\x40", ""},
      {"  ", ""},
      {"\x81\x40\x82\xa0\x81\x40\x82\xa2\x81\x40", "\x82\xa0\x81\x40\x82\xa2"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_cp932(c.text).to_std_string(), c.trimmed) << c.text;
}

TEST(Cp932Trim, ATrailByteIsNeverTakenForTheStartOfASpace) {
  // 0x82 0x81 is one character; the 0x81 0x40 behind it is not a full-width space.
  const basic_string_t<char> text("A\x82\x81@");
  EXPECT_EQ(trim_cp932(text).to_std_string(), "A\x82\x81@");
  // A lead byte cut off at the end stays as it is.
  EXPECT_EQ(trim_cp932(" A\x81").to_std_string(), "A\x81");
}

TEST(Cp932Trim, AnUntouchedTextSharesItsBlock) {
  const basic_string_t<char> text("kept");
  const basic_string_t<char> trimmed = trim_cp932(text);
  EXPECT_EQ(trimmed.c_str(), text.c_str());
  EXPECT_TRUE(trim_cp932(basic_string_t<char>()).empty());
}

}  // namespace
