// The relative-path test the effect pictures resolve by: a root or a drive makes a path absolute,
// and the image folder's paths under a program folder are absolute, so they are not looked up
// again in the effect folder.
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/path_is_relative.h"
#include "vlib/files/resource_names.h"

namespace {

TEST(PathIsRelative, ARootOrADriveMakesAPathAbsolute) {
  const struct {
    const char* path;
    bool relative;
  } rows[] = {
      {"\\bmp\\effect\\cut010.png", false}, {"/home/game/bmp\\cut010.png", false}, {"C:\\game\\bmp", false},
      {"c:", false},  {"bmp\\effect\\cut010.png", true}, {"effect", true}, {"e", true}, {"", true}, {nullptr, true},
  };
  for (const auto& row : rows) EXPECT_EQ(PathIsRelativeA(row.path), row.relative) << (row.path ? row.path : "null");
}

TEST(PathIsRelative, ImagePathsUnderTheProgramFolderAreAbsolute) {
  test_support::TempFolder folder;
  SetProgramFolder(folder.path().wstring());
  EXPECT_FALSE(PathIsRelativeA(GetResourcePathA(17, "effect\\cut010")));
  SetProgramFolder(L"");
}

}  // namespace
