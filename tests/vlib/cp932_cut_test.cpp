#include "vlib/text/cp932_cut.h"

#include <gtest/gtest.h>

// "\x82\xA0" is a double-byte character whose bytes alone would read as other characters.
TEST(Cp932Cut, CutNeverEndsBetweenLeadAndTrailByte) {
  struct Case {
    const char* text;
    size_t limit;
    const char* expected;
  } cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"ab\x82\xA0", 3, "ab"},            // the character would straddle the limit
      {"ab\x82\xA0", 4, "ab\x82\xA0"},
      {"\x82\xA0\x82\xA0x", 3, "\x82\xA0"},
      {"a\x82\x5C" "b", 3, "a\x82\x5C"},  // a trail byte that looks like '\' stays with its lead
      {"\xE0\x40z", 1, ""},
      {"", 0, ""},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CutCp932(c.text, c.limit), c.expected) << c.text << " to " << c.limit;
}
