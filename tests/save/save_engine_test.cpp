// Saving and the shared save: the body a save point builds, the slots it is written to (the
// automatic ring, its copy in save980, the 1.0 s rule), refusals, failed writes, the memory
// variables merged from and patched into save980, and loads refused before anything changes.
#include "save/save_engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "script/choices/choice_replay.h"
#include "lua/script_variables.h"
#include "script/message_window/page_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "tests/save/save_folder.h"
#include "tests/support/folder_refusing_new_files.h"

namespace {

namespace save = velkor::save;
namespace clock = platform::clock;

// Every test here starts with an empty slot table over a fresh folder and drives time by hand. The
// engine, the script variables and the scenario state are globals, so they are cleared both before
// and after each test; state left over from one test would change the bodies or the cursor seen by
// the next.
class SaveEngine : public save_test::SaveFolderTest {
 protected:
  // The base class must go first, since it points the save paths at the temporary folder that the
  // forced refresh then reads. The clock is restarted after the manual source has its file time,
  // so elapsed time counts from there.
  void SetUp() override {
    SaveFolderTest::SetUp();
    clock_.set_file_time(130000000000000000ull);
    clock::ProcessClock().restart();
    ResetSaveState();
    save::save_slot_info_table() = save::SaveSlotInfoTable{};
    save::RefreshSlotInfoCache(true);
  }
  // The engine is cleared while the manual clock is still installed and before the base class puts
  // the slot table back. `scoped_` and `clock_` outlive this call, being members.
  void TearDown() override {
    ResetSaveState();
    clock::ProcessClock().restart();
    SaveFolderTest::TearDown();
  }
  // The save engine, the script variables and the scenario's save-point state a test changes.
  static void ResetSaveState() {
    save::ResetSaveEngine();
    save::SetSaveEngineLinks({});
    ClearScriptVars();
    ChoiceRecord.clear();
    g_PageWait = PageWaitState{};
    g_SavePoint = SavePointState{};
    g_FastForward = FastForwardState{};
    g_SaveSnapshot = SaveSnapshotState{};
  }
  // Advances the clocks and the file time by `seconds`.
  void Wait(double seconds) {
    // File time counts in units of 100 ns, so 2.0 s adds 20,000,000. Both clocks move together;
    // otherwise a rule on elapsed time and the time stamped on a save would disagree.
    clock_.advance(seconds);
    clock_.set_file_time(clock_.file_time_utc() + static_cast<uint64_t>(seconds * 1e7));
  }
  // Reads the file itself, not the engine's memory; 980 names the shared save. A failed read is
  // reported with the slot number but does not stop the test, because a gtest ASSERT cannot be
  // used in a function that returns a value.
  save::SaveBody ReadSlot(int slot) {
    save::SaveBody body;
    EXPECT_TRUE(save::ReadSaveBody(save::GetSaveFilePath(1, slot, nullptr).c_str(), body)) << slot;
    return body;
  }

  clock::ManualSource clock_;
  // Declared after `clock_`, whose address it holds, so that it is destroyed first.
  clock::ScopedSource scoped_{&clock_};
};

TEST_F(SaveEngine, SavePointBuildsHeaderChunkAndGameData) {
  save::SetSaveEngineLinks({[](uint32_t& ms, uint32_t& ls) {
                              ms = 0x00010000;  // 1.0
                              ls = 0x00010000;  // .1.0
                              return true;
                            },
                            nullptr});
  // Set in reverse order on purpose: the chunk must come out sorted by name, whatever the order of
  // assignment.
  SetScriptVar("b", 2);
  SetScriptVar("a", -1);
  ASSERT_EQ(save::SaveGame("夕暮れの部屋", "after_choice", false, false, 0), 0);
  const save::SaveBody& body = save::OrdinarySaveBody();
  EXPECT_EQ(body.header.ProductVer, 0x01000001u);
  EXPECT_EQ(body.header.filled, 1u);
  EXPECT_STREQ(body.header.ProductName, "marrowen_1");
  EXPECT_STREQ(body.header.caption, "夕暮れの部屋");
  EXPECT_STREQ(body.header.label, "after_choice");
  EXPECT_STREQ(body.header.filename, "");
  ASSERT_EQ(body.chunks.size(), 2u);
  // "SCR ", 1, 12 + 2 x 10 bytes, then "a" before "b", unpadded.
  const uint8_t expected[] = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 32, 0, 0, 0, 'a', 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
                              'b', 0, 2, 0, 0, 0, 0, 0, 0, 0};
  // Guards the comparison below, which reads 32 bytes whatever the body holds.
  ASSERT_GE(body.data.size(), sizeof expected);
  EXPECT_EQ(std::memcmp(body.data.data(), expected, sizeof expected), 0);
  EXPECT_EQ(body.chunks[0].size, 32u);
  EXPECT_EQ(body.chunks[1].offset, 32u);
  EXPECT_EQ(body.chunks[1].size, body.data.size() - 32);

  // "*" keeps the caption; a null caption refreshes only the game data.
  ASSERT_EQ(save::SaveGame("*other", "", false, false, 0), 0);
  EXPECT_STREQ(save::OrdinarySaveBody().header.caption, "夕暮れの部屋");
  EXPECT_STREQ(save::OrdinarySaveBody().header.label, "");
  SetScriptVar("c", 3);
  // Copied before the next save so that it can be compared with the rebuilt body. With "c" set, a
  // rebuilt chunk would grow to 42 bytes; a null caption must leave the old 32 bytes in front.
  const std::vector<uint8_t> chunk(body.data.begin(), body.data.begin() + 32);
  ASSERT_EQ(save::SaveGame(nullptr, nullptr, false, false, 0), 0);
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), save::OrdinarySaveBody().data.begin()));
  EXPECT_EQ(save::OrdinarySaveBody().chunks.size(), 2u);
}

TEST_F(SaveEngine, OrdinarySlotRefusalsAndFailedWritesKeepTheRecord) {
  ASSERT_EQ(save::SaveGame("first", "", false, false, 0), 0);
  // Save commands count up from 40400, so 40403 is slot 3. The slot is still empty, and the save
  // goes through without the second argument being true.
  EXPECT_EQ(save::SaveGameData(40400 + 3, false), 0);
  EXPECT_TRUE(save::save_slot_info_table()[3].exists);
  const std::string written = ReadBytes(BodyFile(3));
  ASSERT_EQ(save::SaveGame("second", "", false, false, 0), 0);
  // The slot is now filled and no time has passed; with false the save is refused with 5. The new
  // caption "second" would show in the file if anything had been written.
  EXPECT_EQ(save::SaveGameData(40400 + 3, false), 5);
  EXPECT_EQ(ReadBytes(BodyFile(3)), written);
  // One past slot 110 and one before slot 0. Passing true does not lift the range check.
  EXPECT_EQ(save::SaveGameData(40511, true), 4);
  EXPECT_EQ(save::SaveGameData(40399, true), 4);

  // A folder where the file should be: the write fails, the record stays as it was.
  const save::SaveSlotInfo before = save::save_slot_info_table()[4];
  std::filesystem::create_directories(BodyFile(4));
  testing::internal::CaptureStderr();
  // The message counts slots from 1, as the file names do: slot 4 is reported as 5 and stored in
  // save005.dat.
  EXPECT_EQ(save::SaveGameData(40400 + 4, true), 2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saveload:SaveGameData: error. Normal game data(5) save error."), std::string::npos) << log;
  EXPECT_EQ(save::save_slot_info_table()[4].exists, before.exists);
  EXPECT_STREQ(save::save_slot_info_table()[4].header.caption, before.header.caption);
  std::filesystem::create_directories(BodyFile(100));  // the first automatic slot
  testing::internal::CaptureStderr();
  // An automatic save reports the failed write too, and its slot must not be marked as existing.
  EXPECT_EQ(save::SaveGame("auto", "", true, false, 0), 2);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(save::save_slot_info_table()[100].exists);
}

TEST_F(SaveEngine, AFolderThatRefusesNewFilesFailsTheSavesAndKeepsEverySlotWhole) {
  // A full ring, so that the next automatic save rewrites slot 101, an ordinary slot, and save980.
  for (int i = 0; i < 11; ++i) {
    Wait(2.0);
    ASSERT_EQ(save::SaveGame("first", "", true, false, 0), 0);
  }
  ASSERT_EQ(save::SaveGameData(save::kFirstSaveCommand + 3, true), 0);
  std::map<std::string, std::string> files;
  for (const std::string& name : SaveFolderFiles()) files[name] = ReadBytes(BodyFile(0).parent_path() / name);
  // Without these three files the comparison at the end would pass without covering the ring, the
  // shared save and an ordinary slot.
  ASSERT_TRUE(files.count("save102.dat") && files.count("save980.dat") && files.count("save004.dat"));
  Wait(2.0);
  {
    test_support::FolderRefusingNewFiles refusing(BodyFile(0).parent_path());
    ASSERT_EQ(refusing.Check("save102.dat"), "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(save::SaveGame("second", "", true, false, 0), save::SAVELOAD_SAVE_FAILED);
    EXPECT_EQ(save::SaveGameData(save::kFirstSaveCommand + 3, true), save::SAVELOAD_SAVE_FAILED);
    const std::string log = testing::internal::GetCapturedStderr();
    // The failure comes from creating a temporary file, so the old slot file has not been opened
    // for writing at that point.
    EXPECT_NE(log.find("SaveFile:GetTempFileName: error. "), std::string::npos) << log;
  }
  for (const auto& [name, bytes] : files) EXPECT_TRUE(ReadBytes(BodyFile(0).parent_path() / name) == bytes) << name;
  // An equal count, after every old name was found with its old bytes, means that no partial or
  // temporary file was left behind.
  EXPECT_EQ(SaveFolderFiles().size(), files.size());
  EXPECT_STREQ(save::save_slot_info_table()[3].header.caption, "first");
}

TEST_F(SaveEngine, ElevenAutomaticSavesGoRoundTheRingAndFeedTheSharedSave) {
  std::vector<int> slots;
  for (int i = 0; i < 11; ++i) {
    Wait(2.0);
    // A different value in each round makes each body different, so the comparison with save980
    // fails if the shared save is one round behind.
    SetScriptVar("n", i);
    ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
    slots.push_back(save::AutoSaveCursor());
    EXPECT_EQ(ReadBytes(Native(save::GetSaveFilePath(1, 980, nullptr))), ReadBytes(BodyFile(slots.back())));
  }
  // The cursor names the slot just written: it starts at 100, and after 109 it wraps to 100.
  EXPECT_EQ(slots, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 100}));
  // Ring pictures wait for the next capture; none is written now.
  EXPECT_EQ(g_SaveSnapshot.queued_slots.size(), 11u);
  EXPECT_FALSE(std::filesystem::exists(PictureFile(100)));

  // A new run picks the ring up after the newest save.
  save::ResetSaveEngine();
  save::RefreshSlotInfoCache(true);
  save::PickAutoSaveCursor();
  EXPECT_EQ(save::AutoSaveCursor(), 100);
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  EXPECT_EQ(save::AutoSaveCursor(), 101);
}

TEST_F(SaveEngine, UnfinishedRingContinuesAfterItsNewestSave) {
  for (int slot : {100, 101, 102}) {
    Wait(1.0);
    WriteSlot(slot, "ring");
    // The slot number doubles as the offset in seconds, which puts 102 about a second ahead of
    // 101. Files written in quick succession could otherwise have times too close to order.
    std::filesystem::last_write_time(BodyFile(slot), std::filesystem::file_time_type::clock::now() +
                                                         std::chrono::seconds(slot));
  }
  // `WriteSlot` leaves the slot table alone, so the cursor could not be picked from these files
  // without a forced refresh.
  save::RefreshSlotInfoCache(true);
  save::PickAutoSaveCursor();
  EXPECT_EQ(save::AutoSaveCursor(), 102);
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  EXPECT_EQ(save::AutoSaveCursor(), 103);
}

TEST_F(SaveEngine, SharedSaveCarriesMemoryVariablesAndIsPatchedInPlace) {
  AddGlobalVarName("ClearCount");
  AddGlobalVarName("NotInTheFile");
  // There is no save980 yet: both calls report false instead of creating one.
  EXPECT_FALSE(save::MergeGlobalScriptVars());
  EXPECT_FALSE(save::UpdateGlobalData("ClearCount"));
  SetScriptVar("ClearCount", 2);
  SetScriptVar("Local", 7);
  ASSERT_EQ(save::SaveGame("auto", "", true, false, 0), 0);
  const save::SaveBody before = ReadSlot(980);

  // Clearing drops the values but not the registered names, so the merge still knows to fetch
  // "ClearCount". "Local" is not registered and keeps its 1 although the file holds 7.
  ClearScriptVars();
  SetScriptVar("Local", 1);
  EXPECT_TRUE(save::MergeGlobalScriptVars());
  EXPECT_EQ(GetScriptVar("ClearCount"), 2);
  EXPECT_EQ(GetScriptVar("Local"), 1);
  EXPECT_TRUE(HasScriptVar("NotInTheFile"));  // a memory variable the file lacks reads 0

  SetScriptVar("ClearCount", 3);
  // "Brand" was not registered as a memory variable; naming it in the update is enough to store
  // it.
  SetScriptVar("Brand", 9);
  EXPECT_FALSE(save::UpdateGlobalData(""));
  ASSERT_TRUE(save::UpdateGlobalData("ClearCount"));
  ASSERT_TRUE(save::UpdateGlobalData("Brand"));
  const save::SaveBody after = ReadSlot(980);
  ScriptVarTable stored;
  ASSERT_TRUE(ParseScriptVarChunk(after.data.data(), after.data.size(), stored));
  EXPECT_EQ(stored["ClearCount"].low(), 3);
  // Memory holds 1 for "Local" here. The file keeps 7 because an update writes the named variable
  // and not the whole table.
  EXPECT_EQ(stored["Local"].low(), 7);
  EXPECT_EQ(stored["Brand"].low(), 9);
  // "Brand" went at the chunk's end, and the game data moved along unchanged.
  uint32_t old_total = 0, new_total = 0;
  std::memcpy(&old_total, before.data.data() + 8, 4);
  std::memcpy(&new_total, after.data.data() + 8, 4);
  EXPECT_EQ(new_total, old_total + 6 + 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.data.data() + old_total)), "Brand");
  EXPECT_TRUE(std::equal(before.data.begin() + old_total, before.data.end(), after.data.begin() + new_total));
  EXPECT_EQ(after.data.size(), before.data.size() + 14);
}

TEST_F(SaveEngine, RefusedLoadsChangeNothing) {
  SetScriptVar("Keep", 5);
  // Load commands run from 40200 to 40310. One past the end gives 4, while a valid slot without a
  // file gives 1.
  EXPECT_EQ(save::LoadGameData(false, 40311, false), 4);
  EXPECT_EQ(save::LoadGameData(false, 40200 + 12, false), 1);
  save::SaveBody damaged = SampleBody("damaged");
  // The header states 40 bytes, but the body has 14.
  damaged.data = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 40, 0, 0, 0, 'x', 0};  // claims more than it holds
  ASSERT_TRUE(save::WriteSaveBody(save::GetSaveFilePath(1, 12, nullptr).c_str(), damaged, true));
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadGameData(false, 40200 + 12, false), 3);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("saveload:LoadGameData: error. LoadScriptData"), std::string::npos) << log;
  // A valid chunk followed by game data that is no tree.
  damaged.data = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 12, 0, 0, 0, 0xFF, 0xFF};
  ASSERT_TRUE(save::WriteSaveBody(save::GetSaveFilePath(1, 12, nullptr).c_str(), damaged, true));
  testing::internal::CaptureStderr();
  EXPECT_EQ(save::LoadGameData(false, 40200 + 12, false), 3);
  testing::internal::GetCapturedStderr();
  // Both damaged files pass the file reader and fail in a later part. Neither the variables nor
  // the body in memory may have been touched by then, so everything has to be checked before it is
  // applied.
  EXPECT_EQ(GetScriptVar("Keep"), 5);
  EXPECT_EQ(save::OrdinarySaveBody().header.caption[0], '\0');
}

}  // namespace
