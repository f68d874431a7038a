/*
 * Checks the shared, counted block behind the wide string and the formatting into fixed buffers,
 * where text that does not fit is refused rather than cut.
 */
#include "vlib/text/wide_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideString, FormatBuildsOneBlockAndEmptyTextIsNull) {
  velkor::wstring_t text;
  text.format(L"%ls-%d", L"ab", 42);
  EXPECT_EQ(std::wstring(text.view()), L"ab-42");
  EXPECT_EQ(text.length(), 5);
  velkor::wstring_t copy = text;
  EXPECT_EQ(copy.use_count(), 2);
  // Formatting to nothing gives up this string's share of the block, so the copy's count falls
  // from 2 to 1.
  text.format(L"%ls", L"");
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(std::wstring(copy.c_str()), L"ab-42") << "the old block lives on in its copy";
  EXPECT_EQ(copy.use_count(), 1);

  const std::wstring long_text(5000, L'x');
  text.format(L"%ls!", long_text.c_str());
  EXPECT_EQ(text.length(), 5001) << "texts longer than the first buffer still format";
}

TEST(FixedBufferFormat, TooLongTextGivesMinusOneAndAnEmptyBuffer) {
  char narrow[64];
  EXPECT_EQ(velkor::format_to_buffer64(narrow, "%d-%s", 7, "x"), 3);
  EXPECT_STREQ(narrow, "7-x");
  // 63 characters and the terminator fill the 64 places exactly; one more character fails.
  EXPECT_EQ(velkor::format_to_buffer64(narrow, "%s", std::string(63, 'a').c_str()), 63);
  EXPECT_EQ(velkor::format_to_buffer64(narrow, "%s", std::string(64, 'a').c_str()), -1);
  EXPECT_STREQ(narrow, "");

  // Static, because an array this large is better kept off the stack.
  static wchar_t wide[32768];
  EXPECT_EQ(velkor::format_to_buffer32k(wide, L"%ls", L"abc"), 3);
  EXPECT_EQ(std::wstring(wide), L"abc");
  const std::wstring too_long(32768, L'y');
  EXPECT_EQ(velkor::format_to_buffer32k(wide, L"%ls", too_long.c_str()), -1);
  EXPECT_EQ(wide[0], L'\0');
}

}  // namespace
