/*
 * Checks conversion between byte strings, wide strings and UTF-16 in both directions, along with
 * input that must make the call fail instead of giving partial text.
 */
#include "platform/codepage/codepage.h"

#include <gtest/gtest.h>

namespace cp = platform::codepage;

TEST(Codepage, ShiftJisRoundTripsJapaneseText) {
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA";  // 日本語
  std::wstring wide;
  ASSERT_TRUE(cp::to_wide(sjis, cp::kShiftJis, wide));
  EXPECT_EQ(wide, L"\u65E5\u672C\u8A9E");
  std::string back;
  ASSERT_TRUE(cp::from_wide(wide, cp::kShiftJis, back));
  EXPECT_EQ(back, sjis);
}

TEST(Codepage, InvalidSequencesAndUnknownCodePagesFail) {
  std::wstring wide;
  EXPECT_FALSE(cp::to_wide("\x81", cp::kShiftJis, wide));   // lead byte without trail
  // Neither 0xFF nor 0xFE can occur in UTF-8.
  EXPECT_FALSE(cp::to_wide("\xFF\xFE", cp::kUtf8, wide));
  EXPECT_FALSE(cp::to_wide("abc", 12345, wide));
  std::string narrow;
  EXPECT_FALSE(cp::from_wide(L"\U0001F600", cp::kShiftJis, narrow));  // not in code page 932
}

TEST(Codepage, Utf16SurrogatePairsRoundTrip) {
  const std::wstring text = L"a\U0001F600\u3042";
  std::u16string utf16 = cp::wide_to_utf16(text);
  // One unit for the letter, two for the surrogate pair and one for the kana, whether wchar_t has
  // 16 or 32 bits.
  EXPECT_EQ(utf16.size(), 4u);
  EXPECT_EQ(cp::utf16_to_wide(utf16), text);
}

TEST(Codepage, NarrowLiteralsAreCodePage932) {
  // The build compiles narrow literals to code page 932, like the game's data.
  const std::string literal = "あ";
  EXPECT_EQ(literal, "\x82\xA0");
}
