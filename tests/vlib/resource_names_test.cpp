/*
 * Checks how a kind number and a name become a full path, in the narrow forms under the program
 * folder and in the wide forms under the user's folders. The fixture sets a temporary home and
 * program folder, because the path functions work from settings made beforehand rather than from
 * arguments. Later tests cover the length limit and the lifetime of the returned pointers, which
 * point into a small set of reused buffers.
 */
#include "vlib/files/resource_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/text/text_helpers.h"

namespace {

class ResourceNames : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::UseTemporaryHome(home_.path());
    InitResourceTables(L"Ostrelan\\marrowen_1", L"Ostrelan\\earlier");
    SetProgramFolder(program_.path().wstring());
    // Taken back from GetProgramFolder rather than from the temporary path, because in_program
    // joins the two parts without adding a separator.
    program_narrow_ = WideToAnsi(GetProgramFolder());
  }
  void TearDown() override { SetProgramFolder(L""); }

  std::string in_program(const std::string& relative) const { return program_narrow_ + relative; }

  // Declared first, so it is built before SetUp changes the environment and destroyed after both
  // temporary folders.
  test_support::SavedEnvironment environment_;
  test_support::TempFolder home_;
  test_support::TempFolder program_;
  std::string program_narrow_;
};

}  // namespace

// The default extension is added only if the last part of the name has none. In the Shift-JIS name
// the second byte equals a backslash; read as a separator, it would leave an empty last part
// without an extension, and .dat would be added.
TEST_F(ResourceNames, NarrowKindsAddFolderFormatAndDefaultExtension) {
  struct Case {
    int kind;
    const char* name;
    const char* expected;
  } cases[] = {
      {4, "item", "data\\item.dat"},
      {4, "item.bin", "data\\item.bin"},
      {4, "v1.0 final", "data\\v1.0 final.dat"},        // a blank ends the extension
      {4, "sub.d\\item", "data\\sub.d\\item.dat"},      // the extension belongs to the last part
      {4, "a.\x83\x5C", "data\\a.\x83\x5C"},            // ソ: its second byte is no separator
      {0, "doc\\x", "doc\\x"},
      {7, "main", "script\\main.lua"},
      {16, "hero", "model\\hero.model3.json"},
      {22, "m01", "mesh\\map\\m01way.x"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetResourcePathA(c.kind, c.name), in_program(c.expected)) << c.name;
  EXPECT_EQ(GetResourcePathA(1, 3), in_program("music\\bgm03a.wav"));
  // An unknown kind gives an empty text, not null, so the result can be used as a string without a
  // check.
  EXPECT_STREQ(GetResourcePathA(99, "x"), "");
  EXPECT_STREQ(GetResourcePathA(-1, "x"), "");
}

TEST_F(ResourceNames, FallbackKindIsUsedWhenTheFirstFileIsMissing) {
  EXPECT_EQ(GetResourcePathA(8, "se001"), in_program("sound\\se001.wav"));
  // Written with other letter case and a forward slash, yet the lookup finds it. The returned path
  // keeps the spelling of the kind's format, not that of the file on disk.
  program_.write("Sound/SE001.OGG", "o");
  EXPECT_EQ(GetResourcePathA(8, "se001"), in_program("sound\\se001.ogg"));
  // The end of a chain is returned whether or not it exists.
  EXPECT_EQ(GetResourcePathA(12, "blur"), in_program("shader\\blur.fx"));
  EXPECT_EQ(GetResourcePathA(17, "face"), in_program("bmp\\face.jpg"));
}

// The wide forms number their kinds separately: 1 is a save file here but music in the narrow
// form. Save numbers are padded to three digits, and kind 2 points to the second folder given to
// InitResourceTables.
TEST_F(ResourceNames, WideKindsUseTheUserFolders) {
  const std::wstring home = home_.path().wstring();
  EXPECT_EQ(std::wstring(GetResourcePathW(1, 7)), home + L"/data/Ostrelan/marrowen_1/save\\save007.dat");
  EXPECT_EQ(std::wstring(GetResourcePathW(2, 12)), home + L"/data/Ostrelan/earlier/save\\save012.dat");
  EXPECT_EQ(std::wstring(GetResourcePathW(0, L"marrowen_1.log")), home + L"/data/Ostrelan/marrowen_1/marrowen_1.log");
  EXPECT_EQ(std::wstring(GetResourcePathW(4, L"note")), home + L"/data/Ostrelan/marrowen_1/edit\\note");
  wchar_t buffer[kResourcePathCapacity];
  EXPECT_EQ(std::wstring(GetTempResourcePathW(buffer, "update.exe")), home + L"/tmp/marrowen_1\\update.exe");
  // The narrow name is converted from Shift-JIS, and .tmp is added because it has no extension.
  EXPECT_EQ(std::wstring(GetTempResourcePathW(buffer, "\x93\xFA")), home + L"/tmp/marrowen_1\\\u65E5.tmp");
  EXPECT_EQ(std::wstring(GetResourcePathW(42)), L"");
}

TEST_F(ResourceNames, NarrowFormsFromWideNamesAndIntoCallerBuffers) {
  EXPECT_EQ(GetResourcePathFromWide(4, L"\u65E5\u672C"), in_program("data\\\x93\xFA\x96\x7B.dat"));
  std::vector<char> buffer(kResourcePathCapacity);
  EXPECT_EQ(FormatResourcePathA(buffer.data(), 5, "walk"), buffer.data());
  EXPECT_EQ(std::string(buffer.data()), in_program("sprite\\walk.spr"));
}

// The limit of 1024 characters applies to the part after the folder, so a long folder does not
// shorten the name. Kind 0 adds no extension, which leaves only the name to count.
TEST_F(ResourceNames, FormattedPartIsCutAtItsLimit) {
  const std::string long_name(5000, 'x');
  const std::string path = GetResourcePathA(0, long_name.c_str());
  EXPECT_EQ(path, program_narrow_ + std::string(1024, 'x'));
  const std::wstring wide_name(5000, L'y');
  const std::wstring wide = GetResourcePathW(0, wide_name.c_str());
  EXPECT_EQ(wide.size(), GetRootFolder(1).size() + 1024);
}

TEST_F(ResourceNames, ResultsRotateThroughEightBuffersPerThread) {
  const char* first = GetResourcePathA(4, "first");
  // Copies the text, because the buffer behind first is overwritten later in the test.
  const std::string first_text = first;
  std::vector<const char*> results{first};
  for (int i = 1; i < 8; ++i) results.push_back(GetResourcePathA(4, ("n" + std::to_string(i)).c_str()));
  EXPECT_EQ(first, first_text) << "overwritten too early";
  for (int i = 1; i < 8; ++i) EXPECT_NE(results[i], first);
  const char* ninth = GetResourcePathA(4, "ninth");
  // The ninth call reuses the first buffer, so a returned pointer holds its text for only seven
  // further calls on the same thread. A caller that needs it longer must copy it.
  EXPECT_EQ(ninth, first);
  EXPECT_EQ(std::string(ninth), in_program("data\\ninth.dat"));

  const char* other_thread = nullptr;
  std::thread([&] { other_thread = GetResourcePathA(4, "elsewhere"); }).join();
  EXPECT_EQ(std::string(ninth), in_program("data\\ninth.dat"));
  // Compares addresses only; the other thread has ended, so its buffer must not be read.
  EXPECT_NE(other_thread, ninth);
}
