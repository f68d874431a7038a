#include <gtest/gtest.h>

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
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "docs"));
  EXPECT_FALSE(fs::create_folder_chain(folder.path().string() + "/DOCS/A/B/", error));
  EXPECT_EQ(error, fs::kErrorAlreadyExists);
}

TEST(FsFolderOperations, TemporaryFilesAreUniqueEmptyAndNamedLikeTheSystems) {
  test_support::TempFolder folder;
  std::set<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    std::string path;
    uint32_t error = 0;
    ASSERT_TRUE(fs::create_temp_file(folder.path().string(), "VRNX", path, error));
    const std::string name = std::filesystem::path(path).filename().string();
    EXPECT_TRUE(name.size() == 11 && name.rfind("VRN", 0) == 0 && name.substr(7) == ".tmp" &&
                name.find_first_not_of("0123456789ABCDEF", 3) == 7)
        << name;
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 20u);
  std::string path;
  uint32_t error = 0;
  EXPECT_FALSE(fs::create_temp_file(folder.path().string() + "/missing", "VRN", path, error));
  EXPECT_EQ(error, fs::kErrorPathNotFound);
}

TEST(FsFolderOperations, MoveReplacesTheTargetOnlyWhenAsked) {
  test_support::TempFolder folder;
  const auto src = folder.write("new.tmp", "new");
  folder.write("Save.dat", "old");
  uint32_t error = 0;
  EXPECT_FALSE(fs::move_file(src.string(), (folder.path() / "save.dat").string(), 0, error));
  EXPECT_EQ(error, fs::kErrorAlreadyExists);
  ASSERT_TRUE(fs::move_file(src.string(), (folder.path() / "SAVE.DAT").string(),
                            fs::kMoveReplaceExisting | fs::kMoveWriteThrough, error));
  EXPECT_EQ(folder.read("Save.dat"), "new");  // replaced under its own spelling
  EXPECT_FALSE(std::filesystem::exists(src));
  EXPECT_FALSE(fs::move_file(src.string(), (folder.path() / "x").string(), fs::kMoveReplaceExisting, error));
  EXPECT_EQ(error, fs::kErrorFileNotFound);
  std::filesystem::create_directories(folder.path() / "dir");
  const auto other = folder.write("other", "o");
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
  EXPECT_FALSE(fs::delete_file(folder.path().string() + "/dir", error));
  EXPECT_EQ(error, fs::kErrorAccessDenied);
}
