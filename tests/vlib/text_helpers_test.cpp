#include "vlib/text/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/codepage.h"

TEST(TextHelpers, TrimRemovesWhiteSpaceAtBothEndsOnly) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"  a b \t\r\n", L"a b"},
      {L"\u3000\u5168\u89D2\u3000", L"\u5168\u89D2"},  // ideographic spaces
      {L"   ", L""},
      {L"", L""},
      {L"x", L"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimWhitespaceW(c.text), c.expected);
  EXPECT_EQ(TrimWhitespaceW(nullptr), L"");
  EXPECT_EQ(TrimWhitespaceW(L" ab  cd", 4), L"ab");
}

TEST(TextHelpers, NewlinesBecomeCrLf) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"a\r\nb", L"a\r\nb"},
      {L"a\rb\nc", L"a\r\nb\r\nc"},
      {L"\n\r", L"\r\n\r\n"},
      {L"\r\r\n\n", L"\r\n\r\n\r\n"},
      {L"none", L"none"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeNewlinesW(c.text), c.expected);
  EXPECT_EQ(NormalizeNewlinesW(L"a\r\nb", 2), L"a\r\n");  // the length cuts before LF
  EXPECT_EQ(NormalizeNewlinesW(nullptr), L"");
}

TEST(TextHelpers, NonPrintableCharactersAreDroppedOrBlanked) {
  EXPECT_EQ(RemoveNonPrintable(L"a\r\nb\tc\a"), L"a b c");
  // CR, CR LF, VT and NEL are blanks; DEL and other C1 controls go.
  EXPECT_EQ(RemoveNonPrintable(L"\r\r\n\x0B\x7F\x85\x9F\u3042"), L"    \u3042");
  EXPECT_EQ(RemoveNonPrintable(L"x\0y", 3), L"xy");
  EXPECT_EQ(RemoveNonPrintable(nullptr), L"");
}

TEST(TextHelpers, AnsiConversionsNeverFail) {
  EXPECT_EQ(AnsiToWide("\x93\xFA" "a"), L"\u65E5a");
  EXPECT_EQ(AnsiToWide("a\x81"), L"a\u30FB");            // a lead byte at the end
  EXPECT_EQ(AnsiToWide("\x81 a"), L"\u30FB a");         // no trail byte: the next byte is kept
  EXPECT_EQ(AnsiToWide("\x85\x40" "a"), L"\u30FBa");     // an unassigned pair is one character
  EXPECT_EQ(WideToAnsi(L"\u65E5\U0001F600"), "\x93\xFA?");
  EXPECT_EQ(WideToAnsi(L""), "");
}

// Paths and names of the ASCII range are converted without the code page converter: the answer
// must be the converter's, the backslash and tilde included, and mixed text still goes through it.
TEST(TextHelpers, AsciiTextConvertsAsTheCodePageDoes) {
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
  std::wstring by_code_page;
  ASSERT_TRUE(platform::codepage::to_wide(ascii, platform::codepage::kAnsi, by_code_page));
  ASSERT_EQ(by_code_page.size(), ascii.size());
  EXPECT_EQ(AnsiToWide(ascii), by_code_page);
  EXPECT_EQ(WideToAnsi(by_code_page), ascii);
  EXPECT_EQ(AnsiToWide("mesh\\map\\~a.x"), L"mesh\\map\\~a.x");
  EXPECT_EQ(AnsiToWide("mesh\\\x93\xFA.x"), L"mesh\\\u65E5.x");
  EXPECT_EQ(WideToAnsi(L"sound\\\u65E5.wav"), "sound\\\x93\xFA.wav");
  EXPECT_EQ(WideToAnsi(L"a\u00E9"), "a?");  // outside the code page, past the ASCII range
}
