/*
 * Pins down a counted, shared string for code page 932 text, then the conversions between narrow
 * and wide text. The string tests start from the empty handle and the sharing of blocks, go on to
 * changes that must leave other copies alone, and end with comparison, hashing and raw allocation.
 * Sharing is observed from outside, through equal c_str() addresses and use_count(). ReferenceHash
 * supplies a second computation of the sampled hash, and LengthErrorText turns a thrown length
 * error into text that can be compared. The conversion tests cover both the string casts and the
 * functions that take an explicit code page.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "vlib/text/basic_string.h"

using velkor::basic_string_t;
using String = basic_string_t<char>;

namespace {

// The hash of the samples, worked out independently: FNV-style steps over sign-extended bytes.
std::uint32_t ReferenceHash(const std::string& text) {
  if (text.empty()) return 0x811C9DC5u;
  std::uint32_t h = 0x811C9DC5u;
  // The step keeps the samples at ten or fewer: 9 bytes give step 1 and nine samples, 10 bytes
  // give step 2 and five, 100 bytes give step 11 and ten.
  const std::size_t step = text.size() / 10 + 1;
  for (std::size_t i = 0; i < text.size(); i += step) {
    std::uint32_t byte = static_cast<unsigned char>(text[i]);
    // Mimics a signed char widened to 32 bits, so 0x82 enters the hash as 0xFFFFFF82. Without
    // this, texts with bytes above 0x7F would get a different hash.
    if (byte >= 0x80) byte |= 0xFFFFFF00u;
    h = h * 16777619u ^ byte;
  }
  // A computed 0 is replaced by 1, so 0 is no possible hash; the thread test below treats it as an
  // error.
  return h == 0 ? 1 : h;
}

// Runs the call and hands back the message of a std::length_error. If nothing is thrown, the fixed
// text makes the caller's comparison fail readably; an exception of another type passes through to
// the test framework.
template <typename Call>
std::string LengthErrorText(Call call) {
  try {
    call();
  } catch (const std::length_error& error) {
    return error.what();
  }
  return "no exception";
}

}  // namespace

TEST(BasicString, EmptyTextsGiveTheNullHandle) {
  // A zero length wins over a non-null pointer, and a null pointer wins over a length of 5. Each
  // form must end without a block, which shows as a use count of 0, while c_str() still gives a
  // readable empty text.
  const String cases[] = {String(), String(""), String(nullptr), String("abc", 0), String(nullptr, 5),
                          String(std::string())};
  for (const String& s : cases) {
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.use_count(), 0);
    EXPECT_EQ(s.length(), 0);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.hash(), 0x811C9DC5u);
    EXPECT_TRUE(s == "");
    EXPECT_TRUE(s == nullptr);
    EXPECT_TRUE(s == String());
    EXPECT_FALSE(s != "");
  }
}

TEST(BasicString, LengthMinusOneReadsToTheTerminator) {
  const char text[] = "name\0tail";
  EXPECT_EQ(String(text, -1).length(), 4);
  // An explicit length takes zero bytes as text: 4 for the name, 1 for the zero and 4 for the tail
  // make 9. The terminator then stands at index 9, behind the counted bytes.
  const String whole(text, 9);
  EXPECT_EQ(whole.length(), 9);
  EXPECT_EQ(whole.view(), std::string_view(text, 9));
  EXPECT_EQ(whole.c_str()[9], '\0');
  // Only -1 has the special meaning; another negative length is refused.
  EXPECT_THROW(String(text, -2), std::length_error);
}

TEST(BasicString, CopiesShareOneCountedBlock) {
  String original("shared");
  {
    String copy = original;
    EXPECT_EQ(copy.c_str(), original.c_str());
    EXPECT_EQ(original.use_count(), 2);
    String assigned;
    // Assigning to an empty string joins the block as the copy constructor does, giving three
    // holders. Both inner strings end with the scope, which brings the count back to 1.
    assigned = copy;
    EXPECT_EQ(original.use_count(), 3);
  }
  EXPECT_EQ(original.use_count(), 1);

  // A move hands the reference over without adding one, so the count stays 1 and the source holds
  // no block.
  String moved = std::move(original);
  EXPECT_EQ(moved.use_count(), 1);
  EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): a moved-from string is empty
}

TEST(BasicString, CountSurvivesCopiesFromManyThreads) {
  const String shared("shared across threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        // Each round raises and lowers the count twice while other threads do the same, and hashes
        // text in the shared block. A lost update would leave a wrong final count or free the
        // block too early.
        String copy = shared;
        String second = copy;
        if (second.hash() == 0) std::abort();
      }
    });
  }
  // The count can be checked against 1 only after the join, when the copies made by the threads
  // are gone.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(BasicString, ModifyingBuildsANewBlockAndLeavesCopiesAlone) {
  String first("abc");
  const String copy = first;
  const char* shared = copy.c_str();

  // The block has two holders here, so appending must build a new one and release its share of the
  // old. That is why copy keeps its address and ends as the only holder.
  first += String("def");
  EXPECT_EQ(first, "abcdef");
  EXPECT_EQ(copy, "abc");
  EXPECT_EQ(copy.c_str(), shared);
  EXPECT_EQ(copy.use_count(), 1);

  String upper = copy;
  upper.make_upper();
  EXPECT_EQ(upper, "ABC");
  EXPECT_EQ(copy, "abc");

  String formatted = copy;
  formatted.append_format("%d", 7);
  EXPECT_EQ(formatted, "abc7");
  EXPECT_EQ(copy, "abc");

  String assigned = copy;
  assigned = "xyz";
  EXPECT_EQ(copy, "abc");
  EXPECT_EQ(copy.use_count(), 1);
}

// Joining with nothing needs no new text, so the result takes a reference to the non-empty side.
// The equal addresses prove that no characters were copied; a real addition such as "!" must give
// a different block.
TEST(BasicString, JoiningWithAnEmptySideSharesTheOtherBlock) {
  const String text("text");
  String left;
  left += text;
  EXPECT_EQ(left.c_str(), text.c_str());

  String right = text;
  right += String();
  EXPECT_EQ(right.c_str(), text.c_str());

  EXPECT_EQ((text + "").c_str(), text.c_str());
  EXPECT_EQ((text + nullptr).c_str(), text.c_str());
  const String joined = text + "!";
  EXPECT_EQ(joined, "text!");
  EXPECT_NE(joined.c_str(), text.c_str());
  EXPECT_EQ(String() + "only", "only");
}

TEST(BasicString, SelfReferencingUpdatesReadTheOldTextBeforeReleasingIt) {
  String s("loop");
  s += s;
  EXPECT_EQ(s, "looploop");
  // The source points into the string's own block, at the second half of "looploop". The new text
  // has to be built before the old block is released, or the copy would read freed memory. The
  // format calls below depend on the same order, because their argument is the string's own
  // c_str().
  s = s.c_str() + 4;
  EXPECT_EQ(s, "loop");
  s.format("[%s]", s.c_str());
  EXPECT_EQ(s, "[loop]");
  s.append_format("%s", s.c_str());
  EXPECT_EQ(s, "[loop][loop]");
}

TEST(BasicString, FormatAndAppendFormat) {
  String s("old");
  s.format("%s-%03d", "id", 7);
  EXPECT_EQ(s, "id-007");
  EXPECT_EQ(s.length(), 6);

  s.format("%s", "");
  EXPECT_TRUE(s.empty());

  // Appending to a string without a block must give what format gives, wide argument included.
  String appended;
  appended.append_format("%d:%ls", 12, L"w");
  String formatted;
  formatted.format("%d:%ls", 12, L"w");
  EXPECT_EQ(appended, formatted);
  EXPECT_EQ(appended, "12:w");

  const char* before = appended.c_str();
  appended.append_format("%s", "");
  EXPECT_EQ(appended.c_str(), before);  // an empty addition changes nothing

  appended.append_format("+%x", 255);
  EXPECT_EQ(appended, "12:w+ff");
}

TEST(BasicString, MakeUpperKeepsDoubleByteCharactersIntact) {
  struct Case {
    const char* text;
    const char* upper;
  };
  const Case cases[] = {
      {"abcXYZ019_", "ABCXYZ019_"},
      {"\x83\x61" "a", "\x83\x61" "A"},   // ヂ: its trail byte 0x61 is not the letter a
      {"\x83\x7A" "z", "\x83\x7A" "Z"},   // ホ
      {"\x95\x5C" "s", "\x95\x5C" "S"},   // 表: trail byte 0x5C is not a backslash
      {"\x82\x81", "\x82\x81"},           // full-width ａ stays as it is
      {"\xB1" "a", "\xB1" "A"},           // half-width katakana is a single byte
      {"a\x81", "A\x81"},                 // a lead byte at the end stays
  };
  for (const Case& c : cases) {
    String s(c.text);
    s.make_upper();
    // The bytes are compared as std::string because the string's own comparison ends at a lead
    // byte with nothing behind it, so "A\x81" would count as equal to "A" and hide a lost byte.
    EXPECT_EQ(s.to_std_string(), std::string(c.upper)) << c.text;
  }
  String empty;
  empty.make_upper();
  EXPECT_TRUE(empty.empty());
}

TEST(BasicString, ComparisonUsesMultibyteTextUpToTheTerminator) {
  EXPECT_TRUE(String("abc") == String("abc"));
  EXPECT_TRUE(String("abc") != String("abd"));
  EXPECT_TRUE(String("abc") != "ab");
  EXPECT_TRUE(String("\x82\xA0") == "\x82\xA0");
  // The two characters share the lead byte 0x82 and differ only in the trail byte, so both bytes
  // must take part in the comparison.
  EXPECT_TRUE(String("\x82\xA0") != "\x82\xA2");
  EXPECT_TRUE(String("a\0b", 3) == "a");        // the compare stops at the first zero byte
  EXPECT_TRUE(String("ab\x81") == String("ab"));  // a lead byte with nothing behind it ends the text
}

TEST(BasicString, HashSamplesAtMostTenSignExtendedBytes) {
  EXPECT_EQ(String("a").hash(), 0x050C5D7Eu);
  EXPECT_EQ(String("abc").hash(), 0x439C2F4Bu);
  EXPECT_EQ(String("\x82\xA0\x82\xA2").hash(), 0x481315A7u);  // あい: every sample above 0x7F

  std::string hundred;
  // A hundred distinct bytes give the step 100 / 10 + 1 = 11. The fixed number and ReferenceHash
  // check the result separately, so an error made in both computations would still show.
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>(i));
  EXPECT_EQ(String(hundred).hash(), 0x95B0135Eu);
  EXPECT_EQ(String(hundred).hash(), ReferenceHash(hundred));

  // Samples sit at 0, 11, 22, ..., 99: a change between them goes unseen, a change on one does not.
  std::string between = hundred;
  between[5] = 'x';
  EXPECT_EQ(String(between).hash(), String(hundred).hash());
  std::string on_sample = hundred;
  on_sample[99] = 'x';
  EXPECT_NE(String(on_sample).hash(), String(hundred).hash());
}

TEST(BasicString, EqualTextsShareNothingButHashAndCompareEqual) {
  const String a("key_name");
  const String b(std::string("key_name"));
  // Equal texts built separately are not merged into one block, so equality has to come from the
  // characters. The set lookup below finds b through a in the same way, by hash and comparison.
  EXPECT_NE(a.c_str(), b.c_str());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(a.hash(), a.hash());  // cached

  std::unordered_set<String> set{a};
  EXPECT_EQ(set.count(b), 1u);
}

TEST(BasicString, AllocateGivesAWritableBlock) {
  String s("old");
  // The old text is dropped and the length is 3 at once, before a character is written. The caller
  // fills the block through the returned pointer, and no closing call is needed.
  char* text = s.allocate(3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(s.length(), 3);
  EXPECT_EQ(text[0], '\0');
  text[0] = 'n';
  text[1] = 'e';
  text[2] = 'w';
  EXPECT_EQ(s, "new");
  EXPECT_EQ(s.allocate(0), nullptr);
  EXPECT_TRUE(s.empty());
  // Here -1 is an error, unlike in the constructor, where it means reading to the terminator.
  EXPECT_THROW(s.allocate(-1), std::length_error);
  // The sum is formed in ptrdiff_t, where 2147483647 + 1 does not overflow as it would in int.
  EXPECT_THROW(s.allocate(std::ptrdiff_t{std::numeric_limits<int>::max()} + 1), std::length_error);
}

TEST(BasicString, StreamsWriteTheTextOnly) {
  std::ostringstream stream;
  // Output goes by length, not by terminator: nothing, then three bytes with a zero among them,
  // then one more, four in all.
  stream << String() << String("a\0b", 3) << String("!");
  EXPECT_EQ(stream.str(), std::string("a\0b!", 4));
}

TEST(StringCast, ConvertsInCodePage932BothWays) {
  const std::wstring wide = L"\u65E5\u672C\u8A9E.dat";  // 日本語.dat
  using ToNarrow = velkor::string_cast_t<char, wchar_t>;
  const String narrow = ToNarrow::convert(wide);
  EXPECT_EQ(narrow.to_std_string(), "\x93\xFA\x96\x7B\x8C\xEA.dat");
  EXPECT_EQ(velkor::to_wstring(narrow), wide);
  EXPECT_TRUE(ToNarrow::convert(L"", 0).empty());
  EXPECT_TRUE(velkor::to_wstring(String()).empty());
}

TEST(StringCast, UnconvertibleCharactersBecomeTheDefaultCharacter) {
  // As the system conversion without error flags does: the rest of the text survives.
  using ToNarrow = velkor::string_cast_t<char, wchar_t>;
  using ToWide = velkor::string_cast_t<wchar_t, char>;
  EXPECT_EQ(ToNarrow::convert(L"a\U0001F600b"), "a?b");
  EXPECT_EQ(ToWide::convert(std::string_view("a\x81", 2)), L"a\u30FB");
}

TEST(StringCast, OverlongInputThrowsTheLengthLimitText) {
  // One more than the largest int, 2147483648. The pointers passed with it lead to a single
  // character, so the length must be refused before any text is read.
  const std::size_t too_long = std::size_t{static_cast<unsigned>(std::numeric_limits<int>::max())} + 1;
  EXPECT_EQ(LengthErrorText([&] { velkor::string_cast_t<char, wchar_t>::convert(L"x", too_long); }),
            "string_cast_t<char,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
  EXPECT_EQ(LengthErrorText([&] { velkor::string_cast_t<wchar_t, char>::convert("x", too_long); }),
            "string_cast_t<wchar_t,char>::work_t<R> length limit is std::numeric_limits<int>::max().");
}

TEST(CodePageConversion, ExplicitCodePages) {
  EXPECT_EQ(MultiByteToWideString("\xE3\x81\x82", -1, 65001), L"\u3042");
  // The length 2 covers just the double-byte character, so the "x" behind it must not appear in
  // the result.
  EXPECT_EQ(MultiByteToWideString("\x82\xA0" "x", 2, 932), L"\u3042");
  EXPECT_EQ(MultiByteToWideString("\x82\xA0", -1, 0), L"\u3042");  // ANSI
  EXPECT_EQ(MultiByteToWideString("\xA4\xA2", -1, 51932), L"\u3042");  // EUC-JP, a web code page
  EXPECT_EQ(WideToMultiByteString(L"\u3042", -1, 65001), "\xE3\x81\x82");
  EXPECT_EQ(WideToMultiByteString(L"\u3042!", 1, 3), "\x82\xA0");  // thread ANSI
}

// A null pointer, a zero length, an unknown code page or invalid UTF-8 gives an empty text and no
// exception. The last check is the contrast: a character that 932 lacks is replaced by "?" and
// does not fail the conversion.
TEST(CodePageConversion, FailuresGiveTheEmptyResult) {
  EXPECT_EQ(MultiByteToWideString(nullptr, -1, 932), L"");
  EXPECT_EQ(MultiByteToWideString("abc", 0, 932), L"");
  EXPECT_EQ(MultiByteToWideString("", -1, 932), L"");
  EXPECT_EQ(MultiByteToWideString("abc", -1, 12345), L"");  // a code page nobody knows
  EXPECT_EQ(MultiByteToWideString("\xFF\xFE", -1, 65001), L"");
  EXPECT_EQ(WideToMultiByteString(nullptr, -1, 932), "");
  EXPECT_EQ(WideToMultiByteString(L"abc", -1, 12345), "");
  EXPECT_EQ(WideToMultiByteString(L"\U0001F600", -1, 932), "?");
}

TEST(CodePageConversion, PseudoCodePagesResolve) {
  // Pairs of the given and the expected code page. 0, 1 and 3 lead to 932 and 2 to 10001, while
  // the other numbers come back unchanged.
  const unsigned cases[][2] = {{0, 932}, {1, 932}, {2, 10001}, {3, 932}, {42, 42}, {65001, 65001}, {1252, 1252}};
  for (const auto& c : cases) EXPECT_EQ(ResolveCodePage(c[0]), c[1]) << c[0];
}
