/*
 * Checks how the folder, temporary-file, move, delete and replace calls change a real folder on
 * disk. Each test makes its own TempFolder, prepares entries in it, calls the platform function
 * and then looks at the disk again, mostly through std::filesystem. A failed call returns false
 * and fills an error code, which the tests read only after a failure. Many paths are given in
 * another letter case or with backslashes, so the tests need a file system that tells names apart
 * by case.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "platform/fs/create_folders.h"
#include "platform/fs/delete_file.h"
#include "platform/fs/file.h"
#include "platform/fs/move_file.h"
#include "platform/fs/temp_file.h"
#include "tests/support/temp_folder.h"

namespace fs = platform::fs;

TEST(FsFolderOperations, FolderChainIsCreatedBelowExistingPartsOfAnyCase) {
  test_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Docs");
  uint32_t error = 0;
  ASSERT_TRUE(fs::create_folder_chain(folder.path().string() + "\\docs\\a\\b", error));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Docs" / "a" / "b"));
  // Tells reuse of "Docs" from a second folder "docs" made beside it.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "docs"));
  // All parts now match existing folders and the trailing slash adds none, so nothing is left to
  // create and the call fails.
  EXPECT_FALSE(fs::create_folder_chain(folder.path().string() + "/DOCS/A/B/", error));
  EXPECT_EQ(error, fs::kErrorAlreadyExists);
}

TEST(FsFolderOperations, TemporaryFilesAreUniqueEmptyAndNamedLikeTheSystems) {
  test_support::TempFolder folder;
  std::set<std::string> paths;
  // The files stay on disk together, so one repeated name would leave fewer than 20 paths in the
  // set.
  for (int i = 0; i < 20; ++i) {
    std::string path;
    uint32_t error = 0;
    // Only the first three characters of the four-character prefix may reach the name.
    ASSERT_TRUE(fs::create_temp_file(folder.path().string(), "VRNX", path, error));
    const std::string name = std::filesystem::path(path).filename().string();
    // 3 prefix characters + 4 upper-case hex digits + 4 for ".tmp" = 11. The search from index 3
    // must stop at 7, the dot; a lower-case digit would stop it earlier.
    EXPECT_TRUE(name.size() == 11 && name.rfind("VRN", 0) == 0 && name.substr(7) == ".tmp" &&
                name.find_first_not_of("0123456789ABCDEF", 3) == 7)
        << name;
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 20u);
  std::string path;
  uint32_t error = 0;
  // A missing folder is an error; it is not created on the way.
  EXPECT_FALSE(fs::create_temp_file(folder.path().string() + "/missing", "VRN", path, error));
  EXPECT_EQ(error, fs::kErrorPathNotFound);
}

TEST(FsFolderOperations, MoveReplacesTheTargetOnlyWhenAsked) {
  test_support::TempFolder folder;
  const auto src = folder.write("new.tmp", "new");
  folder.write("Save.dat", "old");
  uint32_t error = 0;
  // Without the replace flag a target that differs only in case counts as existing. The refused
  // move must leave the source in place, because the next call moves it.
  EXPECT_FALSE(fs::move_file(src.string(), (folder.path() / "save.dat").string(), 0, error));
  EXPECT_EQ(error, fs::kErrorAlreadyExists);
  ASSERT_TRUE(fs::move_file(src.string(), (folder.path() / "SAVE.DAT").string(),
                            fs::kMoveReplaceExisting | fs::kMoveWriteThrough, error));
  EXPECT_EQ(folder.read("Save.dat"), "new");  // replaced under its own spelling
  EXPECT_FALSE(std::filesystem::exists(src));
  // The source went away with the successful move, so the error is about the source, not the
  // target.
  EXPECT_FALSE(fs::move_file(src.string(), (folder.path() / "x").string(), fs::kMoveReplaceExisting, error));
  EXPECT_EQ(error, fs::kErrorFileNotFound);
  std::filesystem::create_directories(folder.path() / "dir");
  const auto other = folder.write("other", "o");
  // The replace flag covers files only: a folder as target is refused even when it is empty.
  EXPECT_FALSE(fs::move_file(other.string(), (folder.path() / "dir").string(), fs::kMoveReplaceExisting, error));
  EXPECT_EQ(error, fs::kErrorAccessDenied);
}

TEST(FsFolderOperations, DeleteRemovesFilesOnly) {
  test_support::TempFolder folder;
  folder.write("Gone.txt", "x");
  std::filesystem::create_directories(folder.path() / "dir");
  uint32_t error = 0;
  ASSERT_TRUE(fs::delete_file(folder.path().string() + "\\gone.TXT", error));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Gone.txt"));
  EXPECT_FALSE(fs::delete_file(folder.path().string() + "/gone.txt", error));
  EXPECT_EQ(error, fs::kErrorFileNotFound);
  // The folder is empty, yet a file delete still refuses it.
  EXPECT_FALSE(fs::delete_file(folder.path().string() + "/dir", error));
  EXPECT_EQ(error, fs::kErrorAccessDenied);
}

TEST(FsFolderOperations, NewTemporaryFileRemovesOnlyOurOwnStaleOnes) {
  test_support::TempFolder folder;
  // Back-dates a file (not a link's target) by `seconds`.
  const auto age = [&](const std::string& name, int seconds) {
    struct stat info;
    // ASSERT returns only from this lambda, not from the test. lstat reads the link itself where
    // stat would read its target.
    ASSERT_EQ(lstat((folder.path() / name).c_str(), &info), 0);
    // utimensat sets both times at once, so the access time is passed back unchanged and only
    // times[1], the modification time, moves.
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= seconds;
    ASSERT_EQ(utimensat(AT_FDCWD, (folder.path() / name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  // The only entry that meets all conditions: the same prefix, four upper-case hex digits, and old
  // enough.
  folder.write("reg12AB.tmp", "from a killed writer");
  age("reg12AB.tmp", 3600);
  folder.write("reg34CD.tmp", "from a writer running now");
  folder.write("VRN12AB.tmp", "another prefix");
  age("VRN12AB.tmp", 3600);
  folder.write("reg12ab.tmp", "not a name we make");
  age("reg12ab.tmp", 3600);
  folder.write("elsewhere.txt", "old");
  // The link has one of our names and is new, while its target is an hour old. Judging age through
  // the link would wrongly remove it.
  std::filesystem::create_symlink(folder.path() / "elsewhere.txt", folder.path() / "reg56EF.tmp");
  age("elsewhere.txt", 3600);

  std::string path;
  uint32_t error = 0;
  ASSERT_TRUE(fs::create_temp_file(folder.path().string(), "reg", path, error));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.insert(entry.path().filename());
  // The new file's name can't be foretold, so it is taken out before the comparison.
  names.erase(std::filesystem::path(path).filename());
  EXPECT_EQ(names, (std::set<std::string>{"reg34CD.tmp", "VRN12AB.tmp", "reg12ab.tmp", "elsewhere.txt", "reg56EF.tmp"}));
}

TEST(FsFolderOperations, ReplacedContentsReplaceALinkInsteadOfFollowingIt) {
  test_support::TempFolder folder;
  folder.write("outside.png", "outside");
  std::filesystem::create_symlink(folder.path() / "outside.png", folder.path() / "shot.png");
  uint32_t error = 0;
  const std::string bytes = "image bytes";
  ASSERT_TRUE(fs::replace_file_contents((folder.path() / "shot.png").string(), bytes.data(), bytes.size(), error));
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "shot.png"));
  EXPECT_EQ(folder.read("shot.png"), bytes);
  // Writing through the link would have changed this file.
  EXPECT_EQ(folder.read("outside.png"), "outside");
  // Zero bytes are valid contents: the file stays and becomes empty.
  ASSERT_TRUE(fs::replace_file_contents((folder.path() / "shot.png").string(), "", 0, error));
  EXPECT_EQ(folder.read("shot.png"), "");
  // Each true adds 1; shot.png and outside.png make the 2.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);  // no temporary file left
  EXPECT_FALSE(fs::replace_file_contents((folder.path() / "missing" / "x.png").string(), "x", 1, error));
}
