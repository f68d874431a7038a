/*
 * Checks the two records kept on disk across sessions: pages read (file 900) and choices taken
 * (file 901). Each test drives the in-memory table through MarkPageRead or RecordChoice and
 * compares the file byte for byte with one built by hand. Clearing a table stands for a restart,
 * since the next call then loads the file again. Read pages wait for SaveReadRecord, while a new
 * choice is written at once. A damaged file must make the call fail and must stay as it is.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage/file_names.h"
#include "script/records/choice_record.h"
#include "script/records/read_record.h"
#include "script/records/record_file.h"
#include "script/scenario_state.h"
#include "script/system_flags.h"
#include "tests/script/script_test_host.h"

namespace {

namespace fs = std::filesystem;

// Lowest byte first, as the files store their numbers: 100 becomes 64 00 00 00 in hex.
std::string U32(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

class ScenarioRecordsTest : public script_test::ScriptHostTest {
 protected:
  void SetUp() override {
    ScriptHostTest::SetUp();
    ClearReadRecord();
    ClearChoiceRecord();
    g_ReadPageState = {};
    ResetSystemFlagsToStart();
    // Removes the whole save folder, so no record left by an earlier test is loaded on the first
    // call.
    fs::remove_all(Path(900).parent_path());
  }
  void TearDown() override {
    ClearReadRecord();
    ClearChoiceRecord();
    SetScenarioSettingsLinks({});
    ResetSystemFlagsToStart();
    ScriptHostTest::TearDown();
  }
  // The record path uses backslashes, which std::filesystem takes as separators only on Windows,
  // so they are turned into slashes.
  static fs::path Path(int number) {
    std::string path = platform::codepage::wide_to_file_name(RecordFilePath(number));
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return fs::path(path);
  }
  static void WriteFile(int number, const std::string& bytes) {
    fs::create_directories(Path(number).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // code under test opens the file.
    std::ofstream(Path(number), std::ios::binary) << bytes;
  }
  static std::string ReadFile(int number) {
    std::ifstream in(Path(number), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(ScenarioRecordsTest, PagesAreBitsAndSurviveARestart) {
  EXPECT_TRUE(MarkPageRead("script\\Chapter1.scb", 0));
  EXPECT_TRUE(g_ReadPageState.read_dirty);
  EXPECT_FALSE(MarkPageRead("chapter1", 0));  // bare title, other case: same entry
  EXPECT_TRUE(MarkPageRead("CHAPTER1.scb", 8));
  ASSERT_EQ(ReadRecordTable().size(), 1u);
  // Eight pages share a byte: page 0 is bit 0 of the first byte, page 8 is bit 0 of the second.
  EXPECT_EQ(ReadRecordTable()[0].pages, (std::vector<uint8_t>{0x01, 0x01}));
  EXPECT_EQ(g_ReadPageState.last_page, 8);
  EXPECT_FALSE(MarkPageRead("chapter1", -1));
  ASSERT_TRUE(SaveReadRecord());
  EXPECT_FALSE(g_ReadPageState.read_dirty);
  // One entry: the name with its closing zero (8 letters, 9 bytes), the number of bit bytes, then
  // the bits. The name keeps the spelling of the first call, without folder and extension.
  EXPECT_EQ(ReadFile(900), U32(1) + std::string("Chapter1", 9) + U32(2) + std::string("\x01\x01", 2));

  ClearReadRecord();
  // False means already read, which after the clear can only be known from the file.
  EXPECT_FALSE(MarkPageRead("chapter1", 8));
  EXPECT_TRUE(MarkPageRead("chapter1", 9));
}

TEST_F(ScenarioRecordsTest, UnreadPageEndsSkipUnlessMsgSkipUnseen) {
  g_SystemFlags[kMsgSkipMode] = 1;
  scenario_settings_links_t links;
  links.msg_skip_unseen = [] { return true; };
  SetScenarioSettingsLinks(std::move(links));
  // The page is unread, but the setting allows skipping unseen text, so the skip goes on.
  MarkPageRead("a", 1);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 1);
  // With no link set the setting counts as off; a read page still leaves the skip alone, and only
  // the unread page 2 ends it.
  SetScenarioSettingsLinks({});
  MarkPageRead("a", 1);  // read already
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 1);
  MarkPageRead("a", 2);
  EXPECT_EQ(g_SystemFlags[kMsgSkipMode], 0);
}

TEST_F(ScenarioRecordsTest, DamagedFilesFailCleanlyAndStayOnDisk) {
  const std::string damaged[] = {
      U32(0x7FFFFFFF),                                   // huge entry count
      U32(1) + std::string("a\0", 2) + U32(100) + "xy",  // bit set past the end
      U32(1) + "abc",                                    // unterminated name
      "\x01\x00",                                        // short count
  };
  for (const std::string& bytes : damaged) {
    WriteFile(900, bytes);
    // An empty table makes the next call try the file again, so each damaged text is really
    // parsed.
    ClearReadRecord();
    ClearLog();
    EXPECT_FALSE(MarkPageRead("a", 0));
    // Were the table marked dirty here, a later save could overwrite a file that might still be
    // repaired.
    EXPECT_FALSE(g_ReadPageState.read_dirty);
    EXPECT_NE(LogText().find("LoadReadRecord: damaged file"), std::string::npos);
    EXPECT_EQ(ReadFile(900), bytes);
    EXPECT_FALSE(LoadReadRecord(RecordFilePath(900).c_str()));
  }
  // Once the file is whole again, the next call loads it.
  WriteFile(900, U32(1) + std::string("a\0", 2) + U32(1) + "\x01");
  EXPECT_FALSE(MarkPageRead("a", 0));
  EXPECT_TRUE(MarkPageRead("a", 1));
}

TEST_F(ScenarioRecordsTest, ChoicesAreStoredOnceAndWrittenAtOnce) {
  EXPECT_FALSE(RecordChoice("s", -1, 0));
  EXPECT_TRUE(RecordChoice("script\\Route.scb", 2, 7));
  const std::string first = ReadFile(901);
  // Choice 2 is the third point, so points 0 and 1 are stored as empty: three points with 0, 0 and
  // 1 options, the last being 7.
  EXPECT_EQ(first, U32(1) + std::string("Route", 6) + U32(3) + U32(0) + U32(0) + U32(1) + U32(7));
  // With the file removed, its absence after the repeated choice proves that nothing was written.
  fs::remove(Path(901));
  EXPECT_TRUE(RecordChoice("route", 2, 7));  // already there: not written again
  EXPECT_FALSE(fs::exists(Path(901)));
  EXPECT_TRUE(RecordChoice("route", 0, 3));
  ClearChoiceRecord();
  ASSERT_TRUE(LoadChoiceRecord(RecordFilePath(901).c_str()));
  ASSERT_EQ(ChoiceRecordTable().size(), 1u);
  EXPECT_EQ(ChoiceRecordTable()[0].points, (std::vector<std::vector<int32_t>>{{3}, {}, {7}}));
}

TEST_F(ScenarioRecordsTest, DamagedChoiceFilesFail) {
  const std::string damaged[] = {
      U32(2) + std::string("a\0", 2) + U32(0),                       // second entry missing
      U32(1) + std::string("a\0", 2) + U32(0x40000000),              // huge point count
      U32(1) + std::string("a\0", 2) + U32(1) + U32(5) + U32(1),     // options past the end
  };
  for (const std::string& bytes : damaged) {
    WriteFile(901, bytes);
    ClearChoiceRecord();
    EXPECT_FALSE(RecordChoice("a", 0, 1));
    EXPECT_EQ(ReadFile(901), bytes);
  }
}

TEST_F(ScenarioRecordsTest, FailedChoiceWriteIsRetried) {
  const fs::path folder = Path(901).parent_path();
  fs::create_directories(folder.parent_path());
  fs::remove_all(folder);
  // A plain file in the folder's place makes both creating the folder and opening the record fail.
  std::ofstream(folder) << "not a folder";  // the save folder cannot be made
  // True although the write failed: the choice is held in memory, and the table stays due for
  // writing.
  EXPECT_TRUE(RecordChoice("a", 0, 1));
  fs::remove(folder);
  EXPECT_TRUE(RecordChoice("a", 0, 1));  // nothing new, but the table is written now
  EXPECT_TRUE(fs::exists(Path(901)));

  fs::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  EXPECT_TRUE(RecordChoice("a", 0, 2));
  fs::remove(folder);
  // No further choice comes to trigger the retry, so the flush has to write what is still due.
  FlushChoiceRecord();  // shutdown
  ClearChoiceRecord();
  ASSERT_TRUE(LoadChoiceRecord(RecordFilePath(901).c_str()));
  EXPECT_EQ(ChoiceRecordTable()[0].points[0], (std::vector<int32_t>{1, 2}));
}

}  // namespace
