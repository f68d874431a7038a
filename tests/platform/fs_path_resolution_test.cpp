/*
 * Checks how a path in any letter case and with either separator is mapped to the names really on
 * disk. The tests build a small tree, resolve a differently spelled path and compare the result
 * with the exact spelling on disk and with missing_parts, the number of trailing parts that
 * matched nothing. They need a case-sensitive file system, since some names differ only in case.
 * The last test holds a kept PathResolver against the free function.
 */
#include "platform/fs/path_resolution.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/file.h"
#include "tests/support/temp_folder.h"

namespace fs = platform::fs;

TEST(FsPathResolution, PartsMatchWithoutRegardToCaseAndEitherSeparator) {
  test_support::TempFolder folder;
  folder.write("Data/Sub/Item.DAT", "x");
  const std::string root = folder.path().string();
  const fs::ResolvedPath resolved = fs::resolve_path(root + "\\data/SUB\\item.dat");
  EXPECT_EQ(resolved.missing_parts, 0u);
  EXPECT_EQ(resolved.path, root + "/Data/Sub/Item.DAT");
}

TEST(FsPathResolution, ExactMatchIsPreferredOverOtherCases) {
  test_support::TempFolder folder;
  folder.write("name.txt", "lower");
  folder.write("NAME.txt", "upper");
  // In byte order capitals come before small letters, so the three sort as NAME.txt, Name.TXT,
  // name.txt.
  folder.write("Name.TXT", "mixed");
  const std::string root = folder.path().string();
  EXPECT_EQ(fs::resolve_path(root + "/NAME.txt").path, root + "/NAME.txt");
  EXPECT_EQ(fs::resolve_path(root + "/name.txt").path, root + "/name.txt");
  // No exact match: the smallest name in byte order, whatever the folder's order.
  EXPECT_EQ(fs::resolve_path(root + "/nAmE.tXt").path, root + "/NAME.txt");
}

TEST(FsPathResolution, UnresolvedTailIsKeptForFilesToBeCreated) {
  test_support::TempFolder folder;
  std::filesystem::create_directories(folder.path() / "Save");
  const std::string root = folder.path().string();
  // "save" takes the spelling on disk; "New.dat" matches nothing, so it counts as one missing part
  // and keeps the caller's spelling.
  fs::ResolvedPath one = fs::resolve_path(root + "\\save\\New.dat");
  EXPECT_EQ(one.missing_parts, 1u);
  EXPECT_EQ(one.path, root + "/Save/New.dat");
  // "a" and "b" are missing, which makes 2. The closing backslash becomes a slash and is not a
  // part of its own.
  fs::ResolvedPath two = fs::resolve_path(root + "\\save\\a\\b\\");
  EXPECT_EQ(two.missing_parts, 2u);
  EXPECT_EQ(two.path, root + "/Save/a/b/");

  // Creating through the mixed path lands in the existing folder, not in a new "save".
  fs::File file;
  uint32_t error;
  ASSERT_TRUE(file.open(root + "\\SAVE\\New.dat", fs::kGenericWrite, 0, fs::kCreateNew, 0, error));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "Save" / "New.dat"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "SAVE"));
}

TEST(FsPathResolution, ABackslashInAFoldersOwnNameIsKeptWhereNoSeparatorFits) {
  test_support::TempFolder folder;
  // The first folder's name holds a real backslash, which is an ordinary character in a POSIX file
  // name.
  folder.write("we\\ird game/Data/readme.txt", "x");
  folder.write("a/b/c.txt", "y");
  const std::string root = folder.path().string();
  // There is no folder "we", so the first backslash can't separate and "we\ird game" matches
  // whole. The one after "data" does separate.
  const fs::ResolvedPath found = fs::resolve_path(root + "/we\\ird game/data\\README.txt");
  EXPECT_EQ(found.missing_parts, 0u);
  EXPECT_EQ(found.path, root + "/we\\ird game/Data/readme.txt");
  // Below the matched folder "save" and "new.dat" are missing, and the backslashes between them
  // turn into slashes.
  const fs::ResolvedPath created = fs::resolve_path(root + "/we\\ird game\\save\\new.dat");
  EXPECT_EQ(created.missing_parts, 2u);
  EXPECT_EQ(created.path, root + "/we\\ird game/save/new.dat");
  // Where a separator fits, a backslash stays one.
  EXPECT_EQ(fs::resolve_path(root + "\\A\\b\\C.TXT").path, root + "/a/b/c.txt");
  // No entry matches "we" or a longer name with the backslash in it, so each backslash separates:
  // we, other and x make 3.
  const fs::ResolvedPath missing = fs::resolve_path(root + "/we\\other\\x");
  EXPECT_EQ(missing.missing_parts, 3u);
  EXPECT_EQ(missing.path, root + "/we/other/x");
}

TEST(FsPathResolution, NonAsciiNamesMatchWithoutRegardToCase) {
  test_support::TempFolder folder;
  folder.write("\xC3\x89t\xC3\xA9/\xD0\x94\xD0\xB0.txt", "x");  // Été/Да.txt
  const std::string root = folder.path().string();
  // Each letter is in the opposite case to the name on disk. The letters take two bytes each in
  // UTF-8, so matching byte by byte with ASCII rules would fail.
  const fs::ResolvedPath resolved = fs::resolve_path(root + "/\xC3\xA9T\xC3\x89/\xD0\xB4\xD0\x90.TXT");
  EXPECT_EQ(resolved.missing_parts, 0u);
  EXPECT_EQ(resolved.path, root + "/\xC3\x89t\xC3\xA9/\xD0\x94\xD0\xB0.txt");
}

TEST(FsPathResolution, NetworkPathsAreNeverLocal) {
  // The escapes stand for a path that starts with two backslashes, then server, share and file.
  const fs::ResolvedPath resolved = fs::resolve_path("\\\\server\\share\\file");
  EXPECT_FALSE(resolved.local);
  EXPECT_GT(resolved.missing_parts, 0u);
}

TEST(FsPathResolution, SameNameIgnoringCase) {
  // Folding covers letters beyond ASCII. A byte that is not valid UTF-8 equals only itself, and
  // the letters after it are still compared without regard to case.
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"abc", "ABC", true},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"", "", true},
      {"\xC3\xA9", "\xC3\x89", true},          // é É
      {"\xFF\x41", "\xFF\x61", true},          // invalid byte, then A/a
      {"\xFF", "\xFE", false},
      {"\xE3\x81\x82", "\xE3\x82\xA2", false},  // あ ア differ
  };
  for (const Case& c : cases) EXPECT_EQ(fs::same_name_ignoring_case(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// A kept resolver answers each path as a fresh resolution would, whatever it resolved before.
TEST(FsPathResolution, AKeptResolverAnswersAsAFreshResolution) {
  test_support::TempFolder folder;
  folder.write("Data/Sub/Item.DAT", "x");
  folder.write("we\\ird game/Data/readme.txt", "y");
  std::filesystem::create_directories(folder.path() / "Save");
  const std::string root = folder.path().string();
  const std::string paths[] = {
      root + "\\data/SUB\\item.dat",            // matched without regard to case
      root + "/Data/Sub/Item.DAT",              // as written
      root + "\\save\\a\\b\\",                  // a missing tail with its separator
      root + "/we\\ird game/data\\README.txt",  // a backslash in a folder's name
      root + "/we\\other\\x",
      "\\\\server\\share\\file",
      "",
      "/",
      root + "/./Data/../Data/sub/",
  };
  // One resolver serves all the paths, so whatever it keeps from one is present when the next is
  // resolved.
  fs::PathResolver resolver;
  // The second round asks for each path again after the others have come between.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& path : paths) {
      const fs::ResolvedPath fresh = fs::resolve_path(path);
      const fs::ResolvedPath& kept = resolver.resolve(path);
      EXPECT_EQ(kept.path, fresh.path) << path;
      EXPECT_EQ(kept.missing_parts, fresh.missing_parts) << path;
      EXPECT_EQ(kept.local, fresh.local) << path;
    }
  }
}
