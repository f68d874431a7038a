/*
 * Exercises the file layer against real temporary folders: resolving root folders, finding files,
 * loading whole files, reading and writing through handles, and converting wide text to code page
 * 932. The fixture redirects the home folder and sets the process-wide program folder, below which
 * relative paths are looked up. Paths are written with backslashes and arbitrary letter case,
 * while the files on disk use native names.
 */
#include "vlib/files/file_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vlib/files/resource_names.h"

namespace fs = platform::fs;

namespace {

// Loaded blocks are released with free, so the loader has to allocate them with the matching C
// functions; delete would not fit.
struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<char, FreeBlock>;

class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHome(home_.path());
    // The sub-folder given here reappears below root 1 with its backslash turned into a slash.
    InitResourceTables(L"Ostrelan\\marrowen_1", nullptr);
    SetProgramFolder(program_.path().wstring());
  }
  // The program folder is global and would otherwise still name a deleted temporary folder after
  // the test.
  void TearDown() override { SetProgramFolder(L""); }

  std::wstring program_path(const std::string& relative) const { return (program_.path() / relative).wstring(); }

  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
  test_support::TempFolder program_;
};

}  // namespace

TEST_F(FileLayer, RootFoldersAreNativeFoldersWithTheUserSubfolders) {
  const std::wstring home = home_.path().wstring();
  EXPECT_EQ(GetRootFolder(0), program_.path().wstring() + L"/");
  EXPECT_EQ(GetProgramFolder(), GetRootFolder(0));
  EXPECT_EQ(GetRootFolder(1), home + L"/data/Ostrelan/marrowen_1/");
  EXPECT_EQ(GetRootFolder(2), home + L"/tmp/");
  EXPECT_EQ(GetRootFolder(3), home + L"/data/");
  // Root numbers outside 0 to 3 give an empty string instead of failing.
  EXPECT_EQ(GetRootFolder(4), L"");
  EXPECT_EQ(GetRootFolder(-1), L"");

  // A changed sub-folder rebuilds its root; leading and trailing separators are added once.
  SetUserSubfolder2(L"Ostrelan\\earlier\\");
  EXPECT_EQ(GetRootFolder(3), home + L"/data/Ostrelan/earlier/");
  SetUserSubfolder2(L"\\Other");
  EXPECT_EQ(GetRootFolder(3), home + L"/data/Other/");
  SetUserSubfolder2(L"");
  EXPECT_EQ(GetRootFolder(3), home + L"/data/");
}

TEST_F(FileLayer, RelativePathsAreLookedUpBelowTheProgramFolderWithoutRegardToCase) {
  program_.write("Data/Item.DAT", "12345678");
  FileFindData info;
  int in_archive = -1;
  ASSERT_TRUE(FindFileInfoW(L"data\\item.dat", &info, &in_archive));
  EXPECT_EQ(in_archive, 0);
  // The reported name is the program folder followed by the path as requested, so it keeps the
  // caller's backslash and lowercase letters, not the spelling on disk.
  EXPECT_EQ(info.name, GetProgramFolder() + L"data\\item.dat");
  EXPECT_EQ(info.size, 8u);
  EXPECT_GT(info.last_write, 116444736000000000ull);  // after 1970

  // Reset to a value the lookup does not report, so that the check below proves it is written even
  // when nothing is found.
  in_archive = -1;
  EXPECT_FALSE(FindFileInfoW(L"data\\missing.dat", nullptr, &in_archive));
  EXPECT_EQ(in_archive, 1);  // the archives were asked
  EXPECT_TRUE(FindFileInfoW(L"DATA\\*.dat", nullptr, nullptr));
  EXPECT_TRUE(FindFileInfoW(program_path("data/item.dat").c_str(), nullptr, nullptr));  // absolute
  EXPECT_FALSE(FindFileInfoW(nullptr, nullptr, nullptr));
}

TEST_F(FileLayer, NetworkPathsAreNeverCombinedWithTheProgramFolder) {
  program_.write("server/share/x.dat", "x");
  // Found as a relative path, which shows that the next lookup fails because of its leading double
  // backslash and not because the file is absent.
  EXPECT_TRUE(FindFileInfoW(L"server\\share\\x.dat", nullptr, nullptr));
  EXPECT_FALSE(FindFileInfoW(L"\\\\server\\share\\x.dat", nullptr, nullptr));
}

TEST_F(FileLayer, NarrowLookupConvertsCodePage932BothWays) {
  program_.write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "abc");  // 日本.txt in UTF-8 on disk
  FileFindDataA info;
  ASSERT_TRUE(FindFileInfo("\x93\xFA\x96\x7B.txt", &info, nullptr));  // 日本.txt in code page 932
  const std::string tail = "\x93\xFA\x96\x7B.txt";
  // Stops the test before the subtraction below could wrap around on a name shorter than the
  // expected tail.
  ASSERT_GE(info.name.size(), tail.size());
  EXPECT_EQ(info.name.substr(info.name.size() - tail.size()), tail);
  EXPECT_EQ(info.size, 3u);
}

TEST_F(FileLayer, LoadedBlockIsFollowedByFourZeroBytes) {
  program_.write("doc/text.txt", "abcdef");
  program_.write("doc/empty.txt", "");
  uint32_t size = 99;
  Block whole(static_cast<char*>(LoadWholeFile(L"doc\\TEXT.txt", &size, 0)));
  ASSERT_TRUE(whole);
  EXPECT_EQ(size, 6u);
  // Ten bytes are compared: the six of the file and the four zeros that follow, which are not
  // counted in the size.
  EXPECT_EQ(std::memcmp(whole.get(), "abcdef\0\0\0\0", 10), 0);

  // An empty file still gives a block, holding just the four zeros, so a null result can be kept
  // for failure.
  Block empty(static_cast<char*>(LoadWholeFile("doc\\empty.txt", &size, 0)));
  ASSERT_TRUE(empty);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(std::memcmp(empty.get(), "\0\0\0\0", 4), 0);

  struct Case {
    uint32_t max_size;
    uint32_t expected;
  } cases[] = {{3, 3}, {6, 6}, {100, 6}};
  // The limit caps the size but never raises it: 3 gives 3 bytes, 100 gives the 6 that exist. A
  // limit of 0, as used above, loads the whole file.
  for (const Case& c : cases) {
    Block part(static_cast<char*>(LoadWholeFile(L"doc\\text.txt", &size, c.max_size)));
    ASSERT_TRUE(part);
    EXPECT_EQ(size, c.expected);
    // Building a string from the bare pointer relies on the zeros after the loaded part, also when
    // the limit cuts the file short.
    EXPECT_EQ(std::string(part.get()), std::string("abcdef", c.expected));  // zero-terminated
  }
}

TEST_F(FileLayer, MissingFileLogsItsPathAndGivesNull) {
  uint32_t size = 7;
  testing::internal::CaptureStderr();
  void* block = LoadWholeFile(L"data\\nothing.dat", &size, 0);
  void* null_path = LoadWholeFile(static_cast<const wchar_t*>(nullptr), &size, 0);
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(null_path, nullptr);
  // A failed load leaves the caller's size untouched, so callers must test the pointer and not the
  // size.
  EXPECT_EQ(size, 7u);
  EXPECT_NE(output.find("File not found. \"data\\nothing.dat\"\r\n"), std::string::npos) << output;
  EXPECT_NE(output.find("File not found. \"(NULL)\"\r\n"), std::string::npos) << output;
}

TEST_F(FileLayer, DirectoriesAndPatternsAreFoundButNotLoaded) {
  program_.write("dir/a.txt", "a");
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadWholeFile(L"dir", nullptr, 0), nullptr);
  // The pattern does match dir/a.txt, yet loading refuses it: only a name for a single file can be
  // loaded.
  EXPECT_EQ(LoadWholeFile(L"dir\\*.txt", nullptr, 0), nullptr);
  // Ends the capture and discards the messages, since another capture cannot start while this one
  // is active.
  testing::internal::GetCapturedStderr();
}

TEST_F(FileLayer, OpeningForWritingCreatesTheMissingFolderChain) {
  _CFile file;
  ASSERT_TRUE(file.open(program_path("a/b/c.txt").c_str(), fs::kGenericWrite, 0, fs::kCreateAlways,
                        fs::kAttributeNormal));
  EXPECT_EQ(file.last_error, fs::kErrorSuccess);
  uint32_t written = 0;
  ASSERT_TRUE(file.write("xy", 2, &written));
  EXPECT_TRUE(file.close());
  // The first close gave up the handle, so a second one reports failure.
  EXPECT_FALSE(file.close());
  EXPECT_EQ(program_.read("a/b/c.txt"), "xy");

  // Reading does not create folders.
  _CFile reader;
  EXPECT_FALSE(reader.open(program_path("p/q/r.txt").c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, 0));
  // The missing folder is reported as such, which is a different error from a missing file in an
  // existing folder.
  EXPECT_EQ(reader.last_error, fs::kErrorPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "p"));
}

TEST_F(FileLayer, ReopeningAHandleClosesTheFirstFile) {
  program_.write("one.txt", "1");
  program_.write("two.txt", "22");
  _CFile file;
  ASSERT_TRUE(file.open(program_path("one.txt").c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, 0));
  // The handle is still open here. Reading "22" afterwards proves that the object now refers to
  // the second file.
  ASSERT_TRUE(file.open(program_path("two.txt").c_str(), fs::kGenericRead, fs::kShareRead, fs::kOpenExisting, 0));
  char buffer[4] = {};
  uint32_t done = 0;
  ASSERT_TRUE(file.read(buffer, 4, &done));
  EXPECT_EQ(std::string(buffer, done), "22");
  EXPECT_TRUE(file.seek(1));
  EXPECT_FALSE(file.seek(-5));
  EXPECT_EQ(file.last_error, fs::kErrorNegativeSeek);
  EXPECT_TRUE(file.read(buffer, 1, &done));
  EXPECT_EQ(file.last_error, fs::kErrorNegativeSeek);  // kept until the next failure or open
}

TEST_F(FileLayer, CopyWideToAnsiConvertsToCodePage932) {
  char buffer[64];
  // The kanji takes two bytes and the letter one; the terminator is not counted.
  EXPECT_EQ(CopyWideToAnsi(buffer, L"\u65E5a"), 3u);
  EXPECT_STREQ(buffer, "\x93\xFA" "a");
  // A character outside the code page becomes a single question mark, so the count is 2.
  EXPECT_EQ(CopyWideToAnsi(buffer, L"\U0001F600x"), 2u);  // not in the code page
  EXPECT_STREQ(buffer, "?x");
  // A null source counts as empty text and still writes a terminator, replacing what the buffer
  // held.
  EXPECT_EQ(CopyWideToAnsi(buffer, nullptr), 0u);
  EXPECT_STREQ(buffer, "");
}
