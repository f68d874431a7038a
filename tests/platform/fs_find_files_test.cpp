/*
 * Checks searching folders by pattern with Windows rules on a file system that may tell upper from
 * lower case. A search starts with first, which fills in one entry, and goes on with next until
 * that returns false. The error code then tells a normal end from a search that found nothing and
 * from a missing folder. Patterns with wildcards list a folder, while a plain name yields one
 * entry at most.
 */
#include "platform/fs/find_files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/file.h"
#include "tests/support/temp_folder.h"

namespace fs = platform::fs;

TEST(FsFindFiles, WildcardMatchingFollowsWindowsRules) {
  // The rows cover case, the special meaning of "*.*", which also matches a name without a dot,
  // and "?", which takes exactly one character and not one byte. Patterns with several stars need
  // the matcher to go back and try a longer stretch for a star.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.pak", "data.PAK", true},  {"*.pak", "data.pak.bak", false}, {"*.*", "noextension", true},
      {"*", "", true},              {"a?c", "abc", true},            {"a?c", "ac", false},
      {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},      {"*b", "bbbbbbbbbbbbbbbbbbba", false},
      {"?", "\xE3\x81\x82", true},  // one UTF-8 character
      {"item.dat", "ITEM.DAT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fs::matches_wildcard(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(FsFindFiles, ListsEveryMatchWithSizeTimeAndKind) {
  test_support::TempFolder folder;
  folder.write("Arc/one.pak", "12345");
  folder.write("Arc/TWO.PAK", "");
  folder.write("Arc/three.txt", "x");
  std::filesystem::create_directories(folder.path() / "Arc" / "dir.pak");
  // UTIME_OMIT leaves the access time alone; only the modification time is set.
  timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 500}};  // 2001-09-09 01:46:40 UTC + 500 ns
  ASSERT_EQ(utimensat(AT_FDCWD, (folder.path() / "Arc/one.pak").c_str(), times, 0), 0);

  fs::FileFinder finder;
  fs::FoundFile found;
  uint32_t error;
  // A set, because this test makes no demand on the order of the matches.
  std::set<std::string> names;
  // The pattern uses backslashes and spells the folder "arc" although it is "Arc" on disk, so
  // separators and case both have to be resolved.
  bool more = finder.first(folder.path().string() + "\\arc\\*.pak", found, error);
  while (more) {
    names.insert(found.name);
    if (found.name == "one.pak") {
      EXPECT_EQ(found.size, 5u);
      EXPECT_FALSE(found.is_directory);
      // Times count units of 100 ns from 1601. The constant 11644473600 is the number of seconds
      // from 1601 to 1970, each second holds 10000000 units, and the extra 500 ns add 5.
      EXPECT_EQ(found.last_write, (1000000000ull + 11644473600ull) * 10000000ull + 5ull);
    }
    if (found.name == "dir.pak") {
      EXPECT_TRUE(found.is_directory);
    }
    more = finder.next(found, error);
  }
  EXPECT_EQ(error, fs::kErrorNoMoreFiles);
  EXPECT_EQ(names, (std::set<std::string>{"TWO.PAK", "dir.pak", "one.pak"}));
}

TEST(FsFindFiles, MissingFolderAndNoMatchAreDistinguished) {
  test_support::TempFolder folder;
  folder.write("a.txt", "x");
  fs::FileFinder finder;
  fs::FoundFile found;
  uint32_t error = 0;
  // The folder exists but nothing in it matches, which counts as file not found; the missing
  // folder below gives path not found.
  EXPECT_FALSE(finder.first(folder.path().string() + "/*.pak", found, error));
  EXPECT_EQ(error, fs::kErrorFileNotFound);
  EXPECT_FALSE(finder.first(folder.path().string() + "/none/*", found, error));
  EXPECT_EQ(error, fs::kErrorPathNotFound);
  EXPECT_FALSE(finder.first(folder.path().string() + "/", found, error));  // no name part
  EXPECT_EQ(error, fs::kErrorFileNotFound);
  // Without a wildcard the search finds the one entry, spelled as on disk.
  ASSERT_TRUE(finder.first(folder.path().string() + "/A.TXT", found, error));
  EXPECT_EQ(found.name, "a.txt");
}

// A name without wildcards is looked up as opening the path looks it up, without listing the
// folder when the name is there as spelled.
TEST(FsFindFiles, APlainNameFindsTheEntryOpeningItWouldOpen) {
  test_support::TempFolder folder;
  folder.write("Stage/Exact.txt", "12345");
  // Two names that differ only in case, with sizes 1 and 2, so the size also shows which entry was
  // picked. They can exist side by side only where the file system distinguishes case.
  folder.write("Stage/Twin.x", "1");
  folder.write("Stage/twin.X", "22");
  std::filesystem::create_directories(folder.path() / "Stage" / "Sub");
  // The link's target doesn't exist, and opening the link would fail, so the search must not
  // report it either.
  std::filesystem::create_symlink(folder.path() / "Stage" / "none", folder.path() / "Stage" / "gone.lnk");
  const struct {
    const char* name;
    const char* found;  // null: nothing found
    uint64_t size;
    bool is_directory;
  } cases[] = {
      {"Exact.txt", "Exact.txt", 5, false},
      {"EXACT.TXT", "Exact.txt", 5, false},
      {"twin.X", "twin.X", 2, false},  // spelled as asked, though "Twin.x" sorts first
      {"TWIN.x", "Twin.x", 1, false},  // otherwise the smallest name equal without regard to case
      {"sub", "Sub", 0, true},
      {"missing.txt", nullptr, 0, false},
      {"gone.lnk", nullptr, 0, false},  // a dangling link
      {".", nullptr, 0, false},
      {"..", nullptr, 0, false},
  };
  for (const auto& c : cases) {
    fs::FileFinder finder;
    fs::FoundFile found;
    uint32_t error = 0;
    // The folder is spelled "stage" in every row, so even an exactly spelled file name is reached
    // through a folder whose case differs.
    const bool any = finder.first(folder.path().string() + "\\stage\\" + c.name, found, error);
    ASSERT_EQ(any, c.found != nullptr) << c.name;
    if (!any) {
      EXPECT_EQ(error, fs::kErrorFileNotFound) << c.name;
      continue;
    }
    EXPECT_EQ(found.name, c.found);
    EXPECT_EQ(found.size, c.size) << c.name;
    EXPECT_EQ(found.is_directory, c.is_directory) << c.name;
    EXPECT_FALSE(finder.next(found, error)) << c.name << ": one entry at most";
    EXPECT_EQ(error, fs::kErrorNoMoreFiles);
  }
  fs::FileFinder finder;
  fs::FoundFile found;
  uint32_t error = 0;
  EXPECT_FALSE(finder.first(folder.path().string() + "/none/Exact.txt", found, error));
  EXPECT_EQ(error, fs::kErrorPathNotFound);
}

// A finder kept for many searches: each search sees only its own matches, whatever the one
// before it found.
TEST(FsFindFiles, AFinderUsedAgainListsOnlyTheNewSearchsMatches) {
  test_support::TempFolder folder;
  folder.write("Many/a.pak", "1");
  folder.write("Many/b.pak", "22");
  folder.write("Many/c.pak", "333");
  folder.write("One/Solo.txt", "4444");
  const std::string root = folder.path().string();
  fs::FileFinder finder;
  fs::FoundFile found;
  uint32_t error = 0;
  // Runs a whole search with the shared finder and returns name and size pairs, so a size left
  // over from an earlier entry would show. It leaves the last error in the outer variable, which
  // the checks must read before the next search overwrites it.
  const auto all = [&](const std::string& pattern) {
    std::vector<std::string> names;
    for (bool more = finder.first(root + pattern, found, error); more; more = finder.next(found, error))
      names.push_back(found.name + ":" + std::to_string(found.size));
    return names;
  };
  // A vector is compared here, so the matches have to come in name order.
  EXPECT_EQ(all("\\many\\*.pak"), (std::vector<std::string>{"a.pak:1", "b.pak:2", "c.pak:3"}));
  EXPECT_EQ(all("\\one\\SOLO.TXT"), (std::vector<std::string>{"Solo.txt:4"}));
  EXPECT_EQ(error, fs::kErrorNoMoreFiles);
  EXPECT_EQ(all("\\many\\*.txt"), (std::vector<std::string>{}));
  EXPECT_EQ(error, fs::kErrorFileNotFound);
  // The failed search must also have dropped the earlier matches, or next would go on handing them
  // out.
  EXPECT_FALSE(finder.next(found, error));  // a failed search leaves nothing of the last one
  EXPECT_EQ(all("\\none\\x"), (std::vector<std::string>{}));
  EXPECT_EQ(error, fs::kErrorPathNotFound);
  EXPECT_EQ(all("\\Many\\?.PAK"), (std::vector<std::string>{"a.pak:1", "b.pak:2", "c.pak:3"}));
}
