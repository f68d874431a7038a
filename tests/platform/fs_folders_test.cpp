/*
 * Checks that the documents, config and temporary folders follow the environment variables, fall
 * back when these are unset, and end in a slash, and that the executable folder is a prefix of the
 * running program's path.
 */
#include "platform/fs/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace fs = platform::fs;

namespace {

}  // namespace

TEST(FsFolders, FoldersFollowTheEnvironmentAndEndInASeparator) {
  test_support::SavedEnvironment environment;
  test_support::TempFolder folder;
  test_support::UseTemporaryHome(folder.path());
  const std::string root = folder.path().string();
  EXPECT_EQ(fs::documents_folder(), root + "/data/");
  EXPECT_EQ(fs::config_folder(), root + "/config/");
  EXPECT_EQ(fs::temporary_folder(), root + "/tmp/");

  unsetenv("XDG_DATA_HOME");
  // A relative value must count as unset, so the config folder falls back to .config below the
  // home folder.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  unsetenv("TMPDIR");
  EXPECT_EQ(fs::documents_folder(), root + "/.local/share/");
  EXPECT_EQ(fs::config_folder(), root + "/.config/");
  EXPECT_EQ(fs::temporary_folder(), "/tmp/");
}

TEST(FsFolders, ExecutableFolderHoldsTheRunningProgram) {
  const std::string folder = fs::executable_folder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  char path[4096] = {};
  // readlink writes no terminator; the zeroed buffer with one byte held back supplies it.
  ASSERT_GT(readlink("/proc/self/exe", path, sizeof path - 1), 0);
  EXPECT_EQ(std::string(path).rfind(folder, 0), 0u);
}
