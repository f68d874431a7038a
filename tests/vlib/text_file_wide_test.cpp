// Text files decoded by their byte-order mark, in the order the marks are tested.
#include "vlib/files/text_file_wide.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Decode(const std::string& bytes) {
  // The size is passed along, so zero bytes inside the text do not end it.
  return DecodeTextFileBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(TextFileWide, EachMarkChoosesItsDecoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring text;
  };
  // Rows with zero bytes need an explicit length, because a string built from a bare literal stops
  // at the first zero. The UTF-32LE mark begins with the UTF-16LE one, so those two bytes alone
  // cannot decide: after the same four bytes, the 12-byte row is UTF-32 and the 6-byte row is
  // UTF-16.
  const Case cases[] = {
      {"UTF-8", "\xEF\xBB\xBF" "abc", L"abc"},
      {"UTF-16LE mark only", "\xFF\xFE", L""},
      {"UTF-16LE odd byte dropped", std::string("\xFF\xFE" "a\0b\0c", 7), L"ab"},
      {"UTF-16LE pair is one character", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), L"\U0001F600"},
      {"UTF-16BE", std::string("\xFE\xFF\0a\x30\x42", 6), L"a\u3042"},
      {"UTF-16BE mark only", "\xFE\xFF", L""},
      {"UTF-32LE", std::string("\xFF\xFE\0\0" "a\0\0\0\x00\xF6\x01\0", 12), L"a\U0001F600"},
      {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0a", 8), L"a"},
      // UTF-16LE whose first character is U+0000 carries the UTF-32 mark.
      {"UTF-16LE starting with U+0000", std::string("\xFF\xFE\0\0" "a\0", 6), std::wstring(L"\0a", 2)},
      {"no mark: code page 932", "a\x82\xA0", L"a\u3042"},
      {"two bytes without a mark", "ab", L"ab"},
      {"one byte", "a", L"a"},
      {"empty", "", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.text);
  }
}

// The result is the same as for an empty file, so a caller cannot tell the two apart.
TEST(TextFileWide, AMissingFileIsEmpty) { EXPECT_EQ(LoadTextFileW(L"no\\such\\memo.txt"), L""); }

}  // namespace
