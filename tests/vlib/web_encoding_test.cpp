// The web encodings: percent-encoding of code page 932 text and base64.
#include <gtest/gtest.h>

#include <string>

#include "vlib/text/web_encoding.h"

namespace {

TEST(UrlEncodeTest, EscapesReservedControlAndHighBytesAndKeepsTheRest) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"a b&c", "a%20b%26c"},
      {";/?:@&=+,$#%<>\"", "%3B%2F%3F%3A%40%26%3D%2B%2C%24%23%25%3C%3E%22"},
      {"AZaz09-_.!~*'()[]{}|\\^`", "AZaz09-_.!~*'()[]{}|\\^`"},
      {"\x7F", "\x7F"},          // above 0x20 as a signed byte, so it stays
      {"\t\r\n", "%09%0D%0A"},
      {"\xB1", "%B1"},           // half-width katakana: one byte, always escaped
      {"\x82\xA0", "%82%A0"},    // a double-byte character: two escapes
      {"\x95\x5C", "%95%5C"},    // its trail byte is a backslash, escaped with it
      {"x\x82", "x%82"},         // a lead byte at the end stands alone
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UrlEncodeText(c.text), c.encoded);
  }
}

TEST(EncodeBase64Test, MatchesTheStandardAlphabetAndPadding) {
  struct Case {
    std::string data;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},        {"f", "Zg=="},           {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFB\xFF", 2), "+/8="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(EncodeBase64Text(c.data.data(), c.data.size(), false, true), c.encoded);
  }
}

TEST(EncodeBase64Test, BreaksLinesAfterEvery76CharactersCountingEscapesAsOne) {
  const std::string bytes57(57, 'A');
  const std::string plain = EncodeBase64Text(bytes57.data(), bytes57.size(), false, true);
  ASSERT_EQ(plain.size(), 78u);
  EXPECT_EQ(plain.substr(76), "\r\n");
  EXPECT_EQ(plain.find('='), std::string::npos);

  const std::string bytes58(58, 'A');
  const std::string longer = EncodeBase64Text(bytes58.data(), bytes58.size(), false, true);
  EXPECT_EQ(longer.substr(76, 2), "\r\n");
  EXPECT_EQ(longer.substr(78), "QQ==");

  // 0xFB 0xEF 0xBE encodes as "++++": with escape each one grows by two characters.
  std::string plus_bytes;
  for (int i = 0; i < 19; ++i) plus_bytes += "\xFB\xEF\xBE";
  const std::string escaped = EncodeBase64Text(plus_bytes.data(), plus_bytes.size(), true, true);
  ASSERT_EQ(escaped.size(), 76u * 3 + 2);
  EXPECT_EQ(escaped.substr(0, 6), "%2b%2b");
  EXPECT_EQ(escaped.substr(76 * 3), "\r\n");
}

TEST(EncodeBase64Test, WithoutLineBreaksTheOutputIsOneLine) {
  const std::string bytes(300, 'A');
  const std::string plain = EncodeBase64Text(bytes.data(), bytes.size(), false, false);
  EXPECT_EQ(plain.size(), 400u);
  EXPECT_EQ(plain.find('\r'), std::string::npos);
}

}  // namespace
