// Copying, swapping and deleting slots: the slot cache, pictures renumbered on the way, every
// failed step rolled back, held files waited out, kills leaving whole files, and the consumed
// interrupt save brought back.
#include "save/slot_maintenance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "platform/clock/clock.h"
#include "platform/fs/file.h"
#include "save/save_files.h"
#include "save/slot_cache.h"
#include "save/slot_file_ops.h"
#include "save/snapshot_file.h"
#include "tests/save/save_folder.h"

namespace {

namespace save = velkor::save;

// Adds ways to look at the whole folder and to break one chosen copy. Comparing every file, not
// just the slots involved, also shows work files left behind.
class SlotMaintenance : public save_test::SaveFolderTest {
 protected:
  std::string Caption(int slot) const { return save::save_slot_info_table()[slot].header.caption; }
  // The slot number is stored inside the picture, so a picture copied without being renumbered
  // fails here even if its pixels are right.
  bool PictureBelongsTo(int slot) const {
    const std::string bytes = ReadBytes(PictureFile(slot));
    save::SnapshotContents contents;
    return save::ParseSnapshotFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), slot, contents);
  }
  // The contents of every file in the save folder.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : SaveFolderFiles()) files[name] = ReadBytes(BodyFile(0).parent_path() / name);
    return files;
  }
  // Makes the `n`th copy of the seam (counted from 1) fail with access denied, leaving a torn
  // destination as a copy stopped half-way does; 0 counts only.
  void FailCopy(int n) {
    copies_ = 0;
    // Taken out first and captured by value: calling the seam from its own replacement would
    // recurse without end.
    const save::slot_file_system_t real = save::RealSlotFileSystem();
    save::SlotFileSystem().copy = [this, n, real](const std::wstring& from, const std::wstring& to) -> uint32_t {
      if (++copies_ != n) return real.copy(from, to);
      WriteBytes(Native(to), "torn");
      return platform::fs::kErrorAccessDenied;
    };
  }
  int copies_ = 0;
};

TEST_F(SlotMaintenance, CacheCountsFilledBodiesAndSkipsDamagedOnes) {
  WriteSlot(0, "first");
  WriteSlot(105, "auto");
  save::SaveBody unfilled = SampleBody("unfilled");
  // The file is valid, but a body not marked as filled does not count as a save.
  unfilled.header.filled = 0;
  ASSERT_TRUE(save::WriteSaveBody(save::GetSaveFilePath(1, 1, nullptr).c_str(), unfilled, true));
  WriteBytes(BodyFile(2), "ZF\x01\x00garbage");
  save::RefreshSlotInfoCache(true);
  const save::SaveSlotInfoTable& table = save::save_slot_info_table();
  EXPECT_TRUE(table[0].exists);
  EXPECT_EQ(Caption(0), "first");
  EXPECT_TRUE(table[105].exists);
  EXPECT_FALSE(table[1].exists);
  EXPECT_FALSE(table[2].exists);
  EXPECT_NE(save::FileTimeFromSlotTime(table[0].time), 0u);

  // Without force the loaded table stays as it is.
  WriteSlot(3, "late");
  save::RefreshSlotInfoCache(false);
  EXPECT_FALSE(table[3].exists);

  save::SaveSlotInfo info;
  EXPECT_TRUE(save::ReadCurrentSlotInfo(1, 0, info));
  EXPECT_EQ(std::string(info.header.caption), "first");
  // `info` still holds slot 0 from the call before; a failed read must clear `exists`, not leave
  // the old record standing.
  EXPECT_FALSE(save::ReadCurrentSlotInfo(1, 2, info));
  EXPECT_FALSE(info.exists);
}

TEST_F(SlotMaintenance, CopyMovesBodyAndRenumberedPictureAndRefusesBadSlots) {
  WriteSlot(104, "auto save");
  WritePicture(104, "picture");
  save::RefreshSlotInfoCache(true);
  // The destination comes first and the source second. Ring slots may be read from but not copied
  // into.
  EXPECT_FALSE(save::CopySaveSlot(100, 104));  // into the ring
  EXPECT_FALSE(save::CopySaveSlot(5, 110));    // from the interrupt slot
  EXPECT_FALSE(save::CopySaveSlot(5, 6));      // from an empty slot
  EXPECT_TRUE(save::CopySaveSlot(5, 104));
  // The body is copied byte for byte, while the picture differs from its source in the slot number
  // and the checksum over it.
  EXPECT_EQ(ReadBytes(BodyFile(5)), ReadBytes(BodyFile(104)));
  EXPECT_TRUE(PictureBelongsTo(5));
  EXPECT_TRUE(PictureBelongsTo(104));
  EXPECT_EQ(Caption(5), "auto save");
  EXPECT_EQ(SaveFolderFiles(), (std::vector<std::string>{"save006.bmp", "save006.dat", "save105.bmp", "save105.dat"}));
  const auto copied = Files();
  // Copying a slot onto itself reports success and must not empty it or rewrite its picture.
  EXPECT_TRUE(save::CopySaveSlot(5, 5));
  EXPECT_TRUE(Files() == copied);
}

TEST_F(SlotMaintenance, SwapWithAnEmptySlotMovesTheSaveAndLeavesNoWorkFiles) {
  WriteSlot(1, "one");
  WritePicture(1, "one");
  save::RefreshSlotInfoCache(true);
  // Ring slots take no part in swaps, and two empty slots leave nothing to swap. One empty side is
  // allowed.
  EXPECT_FALSE(save::SwapSaveSlots(1, 100));
  EXPECT_FALSE(save::SwapSaveSlots(7, 8));
  const std::string body = ReadBytes(BodyFile(1));
  ASSERT_TRUE(save::SwapSaveSlots(1, 8));
  EXPECT_EQ(ReadBytes(BodyFile(8)), body);
  EXPECT_TRUE(PictureBelongsTo(8));
  EXPECT_EQ(SaveFolderFiles(), (std::vector<std::string>{"save009.bmp", "save009.dat"}));  // no work files
  EXPECT_FALSE(save::save_slot_info_table()[1].exists);
  EXPECT_EQ(Caption(8), "one");

  // Slot 1 now has a body without a picture, and slot 8 has both. After the swap the picture must
  // have gone to slot 1, and slot 8 must not keep a stale one.
  WriteSlot(1, "new one");
  save::RefreshSlotInfoCache(true);
  ASSERT_TRUE(save::SwapSaveSlots(1, 8));
  EXPECT_EQ(Caption(1), "one");
  EXPECT_EQ(Caption(8), "new one");
  EXPECT_TRUE(PictureBelongsTo(1));
  EXPECT_FALSE(std::filesystem::exists(PictureFile(8)));
}

TEST_F(SlotMaintenance, CopyAndSwapFailingAtAnyStepLeaveFilesAndRecordsAsBefore) {
  const struct {
    const char* label;
    // The steps include the copies made for backup, so a change in how the operation works changes
    // this number.
    int steps;  // copies through the file system when nothing fails
    std::function<bool()> run;
  } operations[] = {
      {"copy", 5, [] { return save::CopySaveSlot(1, 103); }},
      {"swap", 10, [] { return save::SwapSaveSlots(1, 2); }},
  };
  for (const auto& operation : operations) {
    WriteSlot(1, "one");
    WritePicture(1, "one");
    WriteSlot(2, "two");
    WritePicture(2, "two");
    WriteSlot(103, "ring");
    WritePicture(103, "ring");
    save::RefreshSlotInfoCache(true);
    const auto files = Files();
    const save::SaveSlotInfoTable table = save::save_slot_info_table();
    // The files are set up once for all steps: a failure that was rolled back leaves the starting
    // state for the next. A step that leaves damage therefore also shows in the steps after it.
    for (int step = 1; step <= operation.steps; ++step) {
      SCOPED_TRACE(std::string(operation.label) + " failing at copy " + std::to_string(step));
      FailCopy(step);
      EXPECT_FALSE(operation.run());
      EXPECT_TRUE(Files() == files) << testing::PrintToString(SaveFolderFiles());
      // Compares the records byte by byte, times included.
      EXPECT_EQ(std::memcmp(save::save_slot_info_table().data(), table.data(), sizeof table), 0);
    }
    // The counter is raised before it is compared, so it never equals 0 and no copy fails. The
    // count must then match `steps`; otherwise the loop above would have missed a copy or run past
    // the last one.
    FailCopy(0);
    EXPECT_TRUE(operation.run()) << operation.label;
    EXPECT_EQ(copies_, operation.steps) << operation.label;
    // The copy takes slot 103 into slot 1, and the swap brings in slot 2.
    EXPECT_EQ(Caption(1), operation.steps == 5 ? "ring" : "two");
    EXPECT_TRUE(PictureBelongsTo(1));
  }
}

TEST_F(SlotMaintenance, HeldFilesAreWaitedOutAndOtherErrorsFailAtOnce) {
  // Waits go to the manual clock, which counts them without taking real time.
  platform::clock::ManualSource clock;
  platform::clock::ScopedSource scoped(&clock);
  WriteSlot(1, "one");
  const std::wstring source = save::GetSaveFilePath(1, 1, nullptr);
  const std::wstring target = save::GetSaveFilePath(1, 2, nullptr);
  // Nine refusals and then success: the tenth attempt is the last one allowed.
  int held = 9;
  const save::slot_file_system_t real = save::RealSlotFileSystem();
  save::SlotFileSystem().copy = [&](const std::wstring& from, const std::wstring& to) -> uint32_t {
    return held-- > 0 ? platform::fs::kErrorSharingViolation : real.copy(from, to);
  };
  EXPECT_TRUE(save::CopyFileWithRetry(target, source));
  EXPECT_EQ(clock.sleep_count(), 9);
  // Ten refusals use up the attempts. Each refused attempt is followed by a wait, the last
  // included, so the total goes from 9 to 19.
  held = 10;
  EXPECT_FALSE(save::CopyFileWithRetry(target, source));
  // Access denied is not a held file: the copy fails without a wait, and the count stays at 19.
  save::SlotFileSystem().copy = [](const std::wstring&, const std::wstring&) -> uint32_t { return 5; };
  EXPECT_FALSE(save::CopyFileWithRetry(target, source));
  EXPECT_EQ(clock.sleep_count(), 19);

  int removals = 0;
  // Refused three times with 33, a lock violation, and then done on the fourth attempt.
  save::SlotFileSystem().remove = [&](const std::wstring&) -> uint32_t { return ++removals < 4 ? 33u : 0u; };
  EXPECT_EQ(save::DeleteFileWithRetry(target), 0u);
  save::SlotFileSystem().remove = [](const std::wstring&) -> uint32_t { return 1224; };
  EXPECT_EQ(save::DeleteFileWithRetry(target), 1224u);
  // The seam would answer 1224, so the 3 shows that an empty path is turned away before it gets
  // there.
  EXPECT_EQ(save::DeleteFileWithRetry(L""), 3u);
}

TEST_F(SlotMaintenance, AbsentSourceEmptiesTheDestinationAndDeletingAnEmptySlotSucceeds) {
  WriteSlot(2, "two");
  // The destination is the first argument. Slot 50 has no file, and the destination is made to
  // match it by being deleted, which counts as success.
  EXPECT_TRUE(save::CopyFileWithRetry(save::GetSaveFilePath(1, 2, nullptr), save::GetSaveFilePath(1, 50, nullptr)));
  EXPECT_FALSE(std::filesystem::exists(BodyFile(2)));
  EXPECT_FALSE(save::CopyFileWithRetry(L"", save::GetSaveFilePath(1, 50, nullptr)));
  // An empty slot is already in the wanted state, so this succeeds; a ring slot is refused.
  EXPECT_TRUE(save::DeleteSaveSlot(9));
  EXPECT_FALSE(save::DeleteSaveSlot(100));
  WriteSlot(9, "nine");
  WritePicture(9, "nine");
  save::RefreshSlotInfoCache(true);
  EXPECT_TRUE(save::DeleteSaveSlot(9));
  // Both the body and the picture are gone, and slot 2 was emptied above.
  EXPECT_TRUE(SaveFolderFiles().empty());
  EXPECT_FALSE(save::save_slot_info_table()[9].exists);
}

TEST_F(SlotMaintenance, DamagedPictureIsDroppedWhenRenumbered) {
  WritePicture(3, "x");
  const std::wstring path = save::GetSaveFilePath(1, 3, L".bmp");
  // The last argument is the slot the picture should belong to, and the one before it is the new
  // number. The picture says 3, so it is deleted instead of renumbered, and the call still
  // succeeds: a missing picture is acceptable, a wrong one is not.
  EXPECT_TRUE(save::RenumberSnapshot(path, 4, 5));  // not slot 5's picture
  EXPECT_FALSE(std::filesystem::exists(PictureFile(3)));
  EXPECT_TRUE(save::RenumberSnapshot(path, 4, 3));  // nothing there
  EXPECT_FALSE(save::RenumberSnapshot(L"", 4, 3));
}

TEST_F(SlotMaintenance, ConsumedInterruptSaveComesBackAtStartUp) {
  WriteSlot(110, "suspended");
  const std::string body = ReadBytes(BodyFile(110));
  // A consumed interrupt save is kept under number 311. Its body must come back unchanged.
  std::filesystem::rename(BodyFile(110), Native(save::GetSaveFilePath(1, 311, nullptr)));
  // A picture left at slot 110 does not belong to the restored body and must be gone afterwards.
  WritePicture(110, "stale");
  EXPECT_TRUE(save::RestoreInterruptSave());
  EXPECT_EQ(ReadBytes(BodyFile(110)), body);
  EXPECT_EQ(SaveFolderFiles(), std::vector<std::string>{"save111.dat"});
  EXPECT_TRUE(save::save_slot_info_table()[110].exists);
  // With save111 present nothing moves.
  WriteBytes(Native(save::GetSaveFilePath(1, 311, nullptr)), "older");
  EXPECT_TRUE(save::RestoreInterruptSave());
  EXPECT_EQ(ReadBytes(BodyFile(110)), body);
}

// Kills a child that repeats `operation` at spread-out moments; after each kill every slot file
// must read whole as one of the bodies written.
TEST_F(SlotMaintenance, KilledSaveCopyOrSwapLeavesEverySlotFileWhole) {
  // A megabyte of padding that does not compress makes each write long enough for a kill to land
  // inside it.
  constexpr size_t kPadding = 1 << 20;
  WriteSlot(0, "A", kPadding);
  WriteSlot(1, "B", kPadding);
  WriteSlot(104, "C", kPadding);
  save::RefreshSlotInfoCache(true);
  const std::string whole[] = {ReadBytes(BodyFile(0)), ReadBytes(BodyFile(1)), ReadBytes(BodyFile(104))};
  const std::function<void(int)> operations[] = {
      [&](int i) { WriteSlot(i % 2, i % 4 < 2 ? "A" : "B", kPadding); },
      [&](int i) { save::CopySaveSlot(i % 2, 104); },
      [&](int) { save::SwapSaveSlots(0, 1); },
  };
  // A fixed start value repeats the same series of delays in each run.
  uint32_t state = 31337;
  for (int round = 0; round < 50; ++round) {
    const auto& operation = operations[round % 3];
    const pid_t child = fork();
    if (child == 0) {
      // The child must not return into the test runner, so it loops until it is killed.
      for (int i = 0;; ++i) operation(i);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    state = state * 1664525u + 1013904223u;
    // Between 1,000 and 30,999 microseconds. The lowest bits of such a generator repeat quickly,
    // so they are shifted out first.
    usleep(1000 + (state >> 8) % 30000);
    kill(child, SIGKILL);
    int status = 0;
    // The files may be read once the child is gone; this also keeps dead children from piling up.
    waitpid(child, &status, 0);
    // Slot 104 is left out because the operations just read from it. A or B may be in both slots
    // after a kill, so any of the three bodies is accepted; a missing file reads as empty and
    // fails.
    for (int slot : {0, 1}) {
      const std::string now = ReadBytes(BodyFile(slot));
      const bool known = now == whole[0] || now == whole[1] || now == whole[2];
      ASSERT_TRUE(known) << "round " << round << " slot " << slot << ": " << now.size() << " bytes";
    }
  }
}

}  // namespace
