#pragma once
// A test whose program folder is a temporary folder it can write files into.
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace model_extension_test {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramFolder(folder_.path().wstring()); }
  void TearDown() override { SetProgramFolder(L""); }
  test_support::TempFolder folder_;
};

}  // namespace model_extension_test
