/*
 * Checks that a save leaves its target wholly old or wholly new, whichever step fails. Tests write
 * into the fixture's folder, make one step go wrong (the writer, the temporary file, the flush or
 * the move), then look at the target's bytes, at leftover VRN files and at what was logged to
 * stderr. The direct save, which has no temporary file, is checked mainly for the failures it
 * logs. The last test forks processes and kills them in the middle of saving, so there the
 * evidence is what remains on disk.
 */
#include "vlib/files/safe_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/fs/file.h"
#include "tests/support/folder_refusing_new_files.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/zf_container.h"

namespace {

namespace cp = platform::codepage;

class SafeSave : public testing::Test {
 protected:
  // An empty `relative` gives the folder itself with a separator at its end, the form the last
  // test hands to RemoveStaleSaveTemporaries.
  std::wstring Wide(const std::string& relative) const {
    return cp::utf8_to_wide((folder_.path() / relative).string());
  }
  // Leftover temporary files in the folder of `relative`.
  std::vector<std::string> Temporaries(const std::string& relative = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path() / relative)) {
      const std::string name = entry.path().filename().string();
      // With a start position of 0, rfind can match only at the front, so this is a prefix test.
      // It accepts whatever follows, even a name such as VRN12.tmp that the save would not make.
      if (name.rfind("VRN", 0) == 0) names.push_back(name);
    }
    return names;
  }

  test_support::TempFolder folder_;
};

// The writer owns a copy of the bytes, so it may outlive the argument. It returns `result`
// whatever the write did: WriteThen("half", 0) reports failure after bytes have already reached
// the file.
FileWriter WriteThen(const std::string& bytes, int result) {
  return [bytes, result](_CFile& file) {
    uint32_t written = 0;
    file.write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    return result;
  };
}

TEST_F(SafeSave, CompleteSaveReplacesTheTargetAndLeavesNoTemporaryFile) {
  folder_.write("slot.dat", "old contents");
  const std::string data = "new contents, longer than the old";
  for (bool flush : {false, true}) {
    ASSERT_TRUE(SaveFile(Wide("slot.dat").c_str(),
                         StandardWriter(data.data(), static_cast<uint32_t>(data.size())), flush));
    EXPECT_EQ(folder_.read("slot.dat"), data);
    EXPECT_TRUE(Temporaries().empty());
  }
}

TEST_F(SafeSave, FailedWriterKeepsTheOldTargetAndRemovesItsTemporaryFile) {
  // The throwing lambda has no return statement, so its int result type must be spelled out; it
  // would otherwise be deduced as void.
  const struct {
    const char* label;
    FileWriter writer;
  } cases[] = {
      {"returns 0", WriteThen("half", 0)},
      {"throws", [](_CFile& file) -> int {
         uint32_t written = 0;
         file.write("half", 4, &written);
         throw std::runtime_error("disk on fire");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Written anew for each case, so that a target damaged by one case cannot affect the next.
    folder_.write("slot.dat", "old contents");
    // Google Test allows one stderr capture at a time, so each capture is ended by
    // GetCapturedStderr before another begins.
    testing::internal::CaptureStderr();
    // The exception has to end inside SaveFile as a false result. If it left the call, none of the
    // checks below would run.
    EXPECT_FALSE(SaveFile(Wide("slot.dat").c_str(), c.writer, true));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder_.read("slot.dat"), "old contents");
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_NE(log.find("SaveFile:writer: error. --"), std::string::npos) << log;
    // The second line names the temporary file that was removed.
    EXPECT_NE(log.find(" + \""), std::string::npos) << log;
    EXPECT_NE(log.find("VRN"), std::string::npos) << log;
  }
}

TEST_F(SafeSave, EmptyWriterFailsWithoutCreatingTheTarget) {
  // An empty FileWriter is a failure, unlike a StandardWriter of no bytes, which saves an empty
  // file. Neither kind of save may leave a target behind.
  EXPECT_FALSE(SaveFile(Wide("never.dat").c_str(), FileWriter(), false));
  EXPECT_FALSE(SaveFileNoTmp(Wide("never.dat").c_str(), FileWriter(), false));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "never.dat"));
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(SafeSave, MissingFoldersAreMadeBeforeTheTemporaryFile) {
  const std::string data = "deep";
  ASSERT_TRUE(SaveFile(Wide("a/b/c/file.dat").c_str(),
                       StandardWriter(data.data(), static_cast<uint32_t>(data.size())), true));
  EXPECT_EQ(folder_.read("a/b/c/file.dat"), data);
  EXPECT_TRUE(Temporaries("a/b/c").empty());
}

TEST_F(SafeSave, AFolderThatRefusesNewFilesFailsTheSaveAndKeepsTheOldFileWhole) {
  const std::string old = "old contents, every byte of them";
  folder_.write("slot.dat", old);
  // The old file has to exist before this object, because no new file can be made in the folder
  // afterwards.
  test_support::FolderRefusingNewFiles refusing(folder_.path());
  ASSERT_EQ(refusing.Check("slot.dat"), "");
  const std::string data = "new";
  for (bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "flushed" : "not flushed");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveFile(Wide("slot.dat").c_str(),
                          StandardWriter(data.data(), static_cast<uint32_t>(data.size())), flush));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder_.read("slot.dat"), old);
    // The logged step shows that the save ended at making its temporary file, so it never had
    // anything to move over the old one.
    EXPECT_NE(log.find("SaveFile:GetTempFileName: error. 5"), std::string::npos) << log;
  }
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(SafeSave, FailedFlushKeepsTheOldTargetAndRemovesItsTemporaryFile) {
  folder_.write("slot.dat", "old contents");
  // The writer leaves the save holding a file whose flush the system refuses.
  const FileWriter writer = [](_CFile& file) {
    uint32_t written = 0;
    file.write("new contents", 12, &written);
    uint32_t error = 0;
    // Linux refuses fsync on /dev/null because the device cannot be synchronised. Returning 1
    // tells the save that the writer succeeded, which lets it go on to the flush under test.
    return file.handle.open("/dev/null", platform::fs::kGenericWrite, 0, platform::fs::kOpenExisting, 0, error) ? 1 : 0;
  };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveFile(Wide("slot.dat").c_str(), writer, true));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(folder_.read("slot.dat"), "old contents");
  EXPECT_TRUE(Temporaries().empty());
  EXPECT_NE(log.find("SaveFile:_CFile::flush: error. "), std::string::npos) << log;
}

TEST_F(SafeSave, FailedMoveKeepsTheTargetAndRemovesTheTemporaryFile) {
  // A folder in the target's place cannot be replaced by a file.
  std::filesystem::create_directories(folder_.path() / "taken" / "inside");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveFile(Wide("taken").c_str(), StandardWriter("x", 1), false));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SaveFile:MoveFileEx: error. "), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "taken" / "inside"));
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(SafeSave, DirectSaveReportsItsWriterAndOpenFailures) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveFileNoTmp(Wide("direct.dat").c_str(), WriteThen("partial", 0), false));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SaveFileNoTmp:writer: error. --"), std::string::npos) << log;

  std::filesystem::create_directories(folder_.path() / "a_folder");
  testing::internal::CaptureStderr();
  // This writer reports success, so the failure can come only from opening a folder as a file.
  EXPECT_FALSE(SaveFileNoTmp(Wide("a_folder").c_str(), WriteThen("x", 1), false));
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SaveFileNoTmp:_CFile::open: error. 5"), std::string::npos) << log;

  // Five bytes go over whatever the failed save left of its seven, so equality also shows that no
  // old tail remains.
  ASSERT_TRUE(SaveFileNoTmp(Wide("direct.dat").c_str(), WriteThen("whole", 1), true));
  EXPECT_EQ(folder_.read("direct.dat"), "whole");
}

TEST_F(SafeSave, NullBlockEmptiesTheFile) {
  folder_.write("game.log", "yesterday's lines");
  ASSERT_TRUE(SaveFile(Wide("game.log").c_str(), StandardWriter(nullptr, 0), true));
  EXPECT_EQ(folder_.read("game.log"), "");
}

TEST_F(SafeSave, ZippedSaveReadsBackAsTheSameBytes) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += "line " + std::to_string(i) + "\n";
  ASSERT_TRUE(SaveZippedFile(Wide("packed.zf").c_str(), data.data(), data.size(), true));
  const std::string block = folder_.read("packed.zf");
  ASSERT_GT(block.size(), kZipHeaderSize);
  EXPECT_LT(block.size(), data.size());
  uint32_t raw_size = 0;
  void* raw = ZipToByte(block.data(), block.size(), &raw_size);
  // Stops before a null block is turned into a string. The block belongs to the caller, who
  // releases it with std::free.
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(raw), raw_size), data);
  std::free(raw);
}

}  // namespace

namespace {

// Runs `body` in a child process and returns the child's id.
template <typename Body>
pid_t Forked(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    // _exit skips static destructors and exit handlers, so the child does not run the test
    // program's own shutdown.
    _exit(0);
  }
  return child;
}

int WaitFor(pid_t child) {
  int status = 0;
  // Blocks until the child has ended. The result is the raw wait status, to be read with WIFEXITED
  // and WEXITSTATUS.
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST_F(SafeSave, KilledWriterLeavesOldOrNewTargetAndTheNextStartRemovesItsTemporaryFile) {
  const size_t kSize = 1 << 20;
  // Each version is one repeated letter, so a short or mixed file equals neither of them.
  const std::string versions[] = {std::string(kSize, 'a'), std::string(kSize, 'b')};
  folder_.write("slot.dat", versions[0]);
  const std::wstring target = Wide("slot.dat");
  uint32_t state = 2718;  // our own draws: kill points spread over a few milliseconds
  for (int round = 0; round < 30; ++round) {
    const pid_t writer = Forked([&] {
      // Starts at 1 so that the first save puts 'b' over the 'a' already there. Every third save
      // flushes, and only the kill ends the loop.
      for (int i = 1;; ++i) {
        const std::string& data = versions[i % 2];
        SaveFile(target.c_str(), StandardWriter(data.data(), static_cast<uint32_t>(data.size())), i % 3 == 0);
      }
    });
    // A failed fork gives -1, and kill(-1, SIGKILL) would reach every process this user may
    // signal, so the test must stop here.
    ASSERT_GT(writer, 0);
    state = state * 1664525u + 1013904223u;
    // Waits 200 to 15199 microseconds. The seed is fixed, so the delays repeat in every run: the
    // first state is 1243115877, which gives 200 + 4855921 % 15000 = 11121.
    usleep(200 + (state >> 8) % 15000);
    kill(writer, SIGKILL);
    // The target is read only once the writer is gone, so nothing can change it during the
    // comparison.
    WaitFor(writer);
    const std::string now = folder_.read("slot.dat");
    ASSERT_TRUE(now == versions[0] || now == versions[1]) << "round " << round << ": " << now.size() << " bytes";
  }

  // One writer certainly killed half-way: its temporary file stays until the next start. The
  // killed rounds' leftovers go first: the writer removes them itself, and the wait below must
  // see its own file, not theirs.
  for (const std::string& name : Temporaries()) std::filesystem::remove(folder_.path() / name);
  const pid_t stuck = Forked([&] {
    SaveFile(target.c_str(),
             [&](_CFile& file) {
               uint32_t written = 0;
               file.write(versions[1].data(), kSize / 2, &written);
               file.flush();
               // The writer never returns, so this save cannot reach its move. The return below
               // only gives the lambda its int type.
               for (;;) pause();
               return 1;
             },
             false);
  });
  // Polls every 10 ms, for about 5 seconds at most; the assertion after the kill reports a file
  // that never appeared.
  for (int waited = 0; Temporaries().empty() && waited < 5000; waited += 10) usleep(10000);
  kill(stuck, SIGKILL);
  WaitFor(stuck);
  ASSERT_FALSE(Temporaries().empty());
  EXPECT_TRUE(folder_.read("slot.dat") == versions[0] || folder_.read("slot.dat") == versions[1]);

  // A process that was already running when the file was made leaves it alone.
  EXPECT_EQ(RemoveStaleSaveTemporaries(Wide("").c_str()), 0);
  EXPECT_FALSE(Temporaries().empty());
  // The next start removes it, and only it.
  folder_.write("VRN12.tmp", "not a name we make");
  folder_.write("notes.tmp", "the user's");
  // The forked child plays the next start, being younger than the leftover file. Its memory is
  // separate from the test's, so the answer comes back as the exit code: 0 when something was
  // removed.
  const int status = WaitFor(Forked([&] { _exit(RemoveStaleSaveTemporaries(Wide("").c_str()) > 0 ? 0 : 1); }));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{"VRN12.tmp"});
  EXPECT_EQ(folder_.read("notes.tmp"), "the user's");
}
