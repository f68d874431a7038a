// The gallery's seen-flags: the scan by name, the log of newly seen names, the scrambled flag
// file and its round trip, the short files and the refused numbers.
#include "script/title/title_flags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/script/script_test_host.h"
#include "vlib/files/resource_names.h"

namespace {

// The names, bits, log and key are globals, so they are reset on both sides of each test, inside
// the lifetime of the script host.
class TitleFlags : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    ResetTitleFlags();
  }
  void TearDown() override {
    ResetTitleFlags();
    ScriptHostTest::TearDown();
  }

  // Keeps one flag byte per item, all clear. Each name within an item owns one bit of that byte,
  // counted from the left.
  void Items(std::vector<std::string> names) {
    TitleFlagNames = std::move(names);
    TitleFlagBytes.assign(TitleFlagNames.size(), 0);
  }

  // Built from the iterator range because the log holds a zero byte after each name; a C string
  // would stop at the first.
  std::string LogNames() const { return std::string(TitleFlagLog.begin(), TitleFlagLog.end()); }

  // Turns backslashes into slashes so that the path also splits into folders on a host where a
  // backslash is an ordinary character.
  std::filesystem::path FlagFile(int number) const {
    std::wstring path = GetResourcePathW(1, number);
    for (wchar_t& c : path) {
      if (c == L'\\') c = L'/';
    }
    return std::filesystem::path(path);
  }

  // Creates the folder first, since ofstream does not. The temporary stream closes at the end of
  // the statement, so the bytes are on file before the loader runs.
  void WriteFlagFile(int number, const std::string& bytes) const {
    std::filesystem::create_directories(FlagFile(number).parent_path());
    std::ofstream(FlagFile(number), std::ios::binary) << bytes;
  }

  std::string ReadFlagFile(int number) const {
    std::ifstream in(FlagFile(number), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

// The limit counts the whole list with its plus signs, not each name: 60 x's and the plus use 61
// bytes, leaving 2 of the 63 for "yy".
TEST(TitleFlagNames, SplitAtPlusSkippingEmptyPiecesWithinSixtyThreeBytes) {
  EXPECT_EQ(SplitTitleFlagNames("a+b++c+"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitTitleFlagNames("+"), std::vector<std::string>{});
  const std::string long_list = std::string(60, 'x') + "+yyyy";
  EXPECT_EQ(SplitTitleFlagNames(long_list), (std::vector<std::string>{std::string(60, 'x'), "yy"}));
}

// Matching ignores case. "cg02" is the second name, so its bit is 2, and the log takes the
// caller's "CG02" and a zero, 5 bytes in all.
TEST_F(TitleFlags, SettingANameSetsItsBitOnceAndLogsTheCallersSpelling) {
  Items({"cg01+cg02+*", "cg03"});
  EXPECT_TRUE(Title::SetMeFlag("CG02", false));
  EXPECT_EQ(TitleFlagBytes[0], 2);
  EXPECT_EQ(LogNames(), std::string("CG02\0", 5));
  EXPECT_TRUE(Title::SetMeFlag("cg02", false));  // already set: neither logged nor saved
  EXPECT_EQ(LogNames(), std::string("CG02\0", 5));
  EXPECT_TRUE(Title::FindFlag("Cg02"));
  EXPECT_FALSE(Title::FindFlag("cg01"));

  // Names that start with a star are refused although the item itself contains "*": a placeholder
  // can be neither set nor found.
  struct Row {
    const char* name;
  } refused[] = {{""}, {"*"}, {"*x"}, {"unknown"}};
  for (const Row& row : refused) {
    EXPECT_FALSE(Title::SetMeFlag(row.name, false)) << row.name;
    EXPECT_FALSE(Title::FindFlag(row.name)) << row.name;
  }
}

// Completion needs the bits of cg01, cg02 and cg03 only. The second item starts with a
// placeholder, which still takes up bit 0, so cg03 sits in bit 1.
TEST_F(TitleFlags, AllPlaceholdersNeverBlockCompletion) {
  Items({"cg01+cg02+*", "*skip+cg03"});
  EXPECT_FALSE(CheckFullCompFlag());
  Title::SetMeFlag("cg01", false);
  Title::SetMeFlag("cg02", false);
  EXPECT_FALSE(CheckFullCompFlag());
  Title::SetMeFlag("cg03", false);
  EXPECT_TRUE(CheckFullCompFlag());
  EXPECT_FALSE(Title::FindFlag("*skip"));
}

// An item has one byte, so eight names fit and "h" lands on 0x80. The ninth has no bit; each of
// the four functions logs it, and the item can never count as complete.
TEST_F(TitleFlags, NinthNameIsReportedSkippedByTheScanAndFailsCompletion) {
  Items({"a+b+c+d+e+f+g+h+i", "j"});
  ClearLog();
  EXPECT_FALSE(Title::SetMeFlag("i", false));
  EXPECT_TRUE(Title::SetMeFlag("j", false));  // the next item is still searched
  EXPECT_TRUE(Title::SetMeFlag("h", false));  // the first eight keep their bits
  EXPECT_EQ(TitleFlagBytes[0], 0x80);
  EXPECT_FALSE(Title::FindFlag("i"));
  EXPECT_FALSE(Title::SetFullCompFlag(false));
  EXPECT_FALSE(CheckFullCompFlag());
  const std::string log = LogText();
  for (const char* line : {"Title: SetMeFlag error: item(\"a+b+c+d+e+f+g+h+i\") fname(\"i\")",
                           "Title: FindFlag error: item(\"a+b+c+d+e+f+g+h+i\") fname(\"i\")",
                           "Title: SetFullCompFlag error: item(\"a+b+c+d+e+f+g+h+i\") 0",
                           "Title: CheckFullCompFlag error: item(\"a+b+c+d+e+f+g+h+i\") 0"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
}

TEST_F(TitleFlags, FewerFlagBytesThanItemsFailCompletionWithTheCounts) {
  // Set directly rather than through Items, which would keep the sizes equal. Item 1 has no byte,
  // and the logged "1 < 1" is that index against the byte count.
  TitleFlagNames = {"a", "b"};
  TitleFlagBytes = {1};
  ClearLog();
  EXPECT_FALSE(CheckFullCompFlag());
  EXPECT_FALSE(Title::SetFullCompFlag(false));
  EXPECT_NE(LogText().find("Title: CheckFullCompFlag error: 1 < 1"), std::string::npos);
  EXPECT_NE(LogText().find("Title: SetFullCompFlag error: 1 < 1"), std::string::npos);
}

// The placeholder keeps its position without being set: a is bit 0 and b is bit 2, giving 5. The
// log starts with b, set earlier, and does not repeat it when the rest are added.
TEST_F(TitleFlags, FullCompletionSetsAndLogsEveryNameButPlaceholders) {
  Items({"a+*p+b", "c"});
  Title::SetMeFlag("b", false);
  EXPECT_TRUE(Title::SetFullCompFlag(false));
  EXPECT_EQ(TitleFlagBytes[0], 0x5);
  EXPECT_EQ(TitleFlagBytes[1], 0x1);
  EXPECT_EQ(LogNames(), std::string("b\0a\0c\0", 6));
  EXPECT_TRUE(CheckFullCompFlag());
}

TEST(TitleScramble, RestoresTheWordsAndLeavesTrailingBytesForBothVariants) {
  for (uint32_t variant : {1u, 2u}) {
    const std::string plain("cg01\0scene02\0x", 14);  // three words and two plain bytes
    std::string data = plain;
    // The call changes the state and leaves the variant at 0, so undoing the scramble needs a
    // second state with the same start values. The same call with the same key then restores the
    // text.
    uint32_t state[2] = {variant, 0x12345678};
    ASSERT_TRUE(ScrambleWords(state, data.size(), reinterpret_cast<uint8_t*>(data.data()), 77));
    EXPECT_EQ(state[0], 0u);
    EXPECT_NE(data.substr(0, 12), plain.substr(0, 12));
    EXPECT_EQ(data.substr(12), plain.substr(12));
    uint32_t again[2] = {variant, 0x12345678};
    ASSERT_TRUE(ScrambleWords(again, data.size(), reinterpret_cast<uint8_t*>(data.data()), 77));
    EXPECT_EQ(data, plain);
  }
  std::string data = "abcd";
  // Variant 0 succeeds and leaves the data as it is, while variant 3 is refused.
  uint32_t plain_state[2] = {0, 5};
  EXPECT_TRUE(ScrambleWords(plain_state, 4, reinterpret_cast<uint8_t*>(data.data()), 77));
  EXPECT_EQ(data, "abcd");
  uint32_t bad[2] = {3, 5};
  EXPECT_FALSE(ScrambleWords(bad, 4, reinterpret_cast<uint8_t*>(data.data()), 77));
}

TEST_F(TitleFlags, TheFileKeepsNamesAcrossARunAndIsRewrittenWithANewSeedAtLoad) {
  Items({"cg01+cg02", "cg03"});
  TitleScrambleKey = 0xBEEF;
  // Loading comes first although no file exists yet: it settles which number the later saves go
  // to, since SetMeFlag is given none.
  ASSERT_TRUE(LoadTitleFlagData(950));
  EXPECT_TRUE(Title::SetMeFlag("cg02", true));
  EXPECT_TRUE(Title::SetMeFlag("CG03", true));
  const std::string first = ReadFlagFile(950);
  // Eight bytes of header, the variant and then the seed, are followed by the logged names: "cg02"
  // and "CG03" with a zero each, 10 bytes.
  ASSERT_EQ(first.size(), 8u + 10u);
  EXPECT_EQ(first.substr(0, 4), std::string("\2\0\0\0", 4));
  EXPECT_EQ(first.find("cg02"), std::string::npos);  // scrambled

  // Another order of the items: the file keeps names, not bit positions.
  Items({"cg03", "cg01+cg02"});
  ASSERT_TRUE(LoadTitleFlagData(950));
  // With the items swapped, cg03 is now bit 0 of item 0 and cg02 is bit 1 of item 1, hence 1 and
  // 2.
  EXPECT_EQ(TitleFlagBytes, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(LogNames(), std::string("cg02\0CG03\0", 10));
  const std::string second = ReadFlagFile(950);
  // The names are unchanged, so the length is too; only the seed in bytes 4 to 7 has to differ.
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second.substr(4, 4), first.substr(4, 4));
}

TEST_F(TitleFlags, ShortMissingPlainAndBadFiles) {
  Items({"a", "b"});
  TitleScrambleKey = 9;
  EXPECT_TRUE(LoadTitleFlagData(951));  // missing: a fresh start
  EXPECT_EQ(TitleFlagBytes, (std::vector<uint8_t>{0, 0}));

  // Three bytes do not fill the header, and nine leave a single byte behind it. Both load as a
  // success and stay untouched on disk.
  for (const std::string& bytes : {std::string("\2\0\0", 3), std::string("\2\0\0\0\1\0\0\0\0", 9)}) {
    WriteFlagFile(952, bytes);
    EXPECT_TRUE(LoadTitleFlagData(952));
    EXPECT_EQ(ReadFlagFile(952), bytes) << "not rewritten";
  }
  WriteFlagFile(953, std::string("\0\0\0\0\0\0\0\0b\0", 10));  // variant 0: plain names
  EXPECT_TRUE(LoadTitleFlagData(953));
  EXPECT_EQ(TitleFlagBytes, (std::vector<uint8_t>{0, 1}));

  // An unknown variant is an error, but the flag bytes are still sized to the names and cleared,
  // so later lookups find a full table.
  WriteFlagFile(954, std::string("\7\0\0\0\0\0\0\0b\0", 10));
  ClearLog();
  EXPECT_FALSE(LoadTitleFlagData(954));
  EXPECT_NE(LogText().find("Title: LoadFlag error.\r\n"), std::string::npos);
  EXPECT_EQ(TitleFlagBytes, (std::vector<uint8_t>{0, 0}));
}

TEST_F(TitleFlags, LoadingNeedsNamesAndAKeyAndRefusesTheGameFiles) {
  Items({"a"});
  ClearLog();
  // Without a key the flag table is emptied, not zeroed, unlike after a file with a bad variant.
  EXPECT_FALSE(LoadTitleFlagData(950));  // no key
  EXPECT_TRUE(TitleFlagBytes.empty());
  EXPECT_NE(LogText().find("Title: LoadFlag error.\r\n"), std::string::npos);
  TitleScrambleKey = 1;
  // These numbers are refused and 112 and 950 are accepted, so the check is by number and does not
  // depend on the file being there.
  for (int number : {1, 100, 110, 111, 311, 900, 901, 910, 980}) EXPECT_FALSE(LoadTitleFlagData(number)) << number;
  EXPECT_TRUE(LoadTitleFlagData(112));
  EXPECT_TRUE(LoadTitleFlagData(950));
  EXPECT_FALSE(SaveTitleFlags()) << "nothing to save while the log is empty";
}

TEST_F(TitleFlags, NameScrambleAndByteFiles) {
  // Names sit in 64-byte records: 200 bytes make three whole ones, the last of them empty, and the
  // 8 bytes left over are ignored.
  std::string names(200, '\0');
  std::memcpy(names.data(), "a+b", 3);
  std::memcpy(names.data() + 64, "c", 1);
  program_.write("data/title_names.dat", names);
  program_.write("data/short.dat", std::string(63, 'x'));
  program_.write("data/key.dat", std::string("\x34\x12\0\0", 4));
  EXPECT_TRUE(LoadTitleNameData("title_names"));
  EXPECT_EQ(TitleFlagNames, (std::vector<std::string>{"a+b", "c", ""}));
  ClearLog();
  // 63 bytes are less than one record. The load fails and leaves the three earlier names in place.
  EXPECT_FALSE(LoadTitleNameData("short"));
  EXPECT_EQ(TitleFlagNames.size(), 3u);
  EXPECT_NE(LogText().find("Title: LoadName error.\r\n"), std::string::npos);
  // The key is a 32-bit number stored low byte first, so 34 12 00 00 reads as 0x1234.
  EXPECT_TRUE(LoadTitleScranbleData("key"));
  EXPECT_EQ(TitleScrambleKey, 0x1234u);
  EXPECT_FALSE(LoadTitleScranbleData("absent"));
  EXPECT_NE(LogText().find("Title: LoadScranbleCode error.\r\n"), std::string::npos);

  // Loading sizes the table to the three names, so 0 to 2 are valid indexes. Reads outside give 0,
  // writes outside do nothing, and a value keeps only its low byte, 0x1FF becoming 0xFF.
  ASSERT_TRUE(LoadTitleFlagData(960));
  SetSave99Flag(1, 0x1FF);
  EXPECT_EQ(GetSave99Flag(1), 0xFF);
  EXPECT_EQ(GetSave99Flag(3), 0);
  EXPECT_EQ(GetSave99Flag(-1), 0);
  SetSave99Flag(7, 1);  // beyond the table: nothing
  EXPECT_EQ(TitleFlagBytes.size(), 3u);
}

}  // namespace
