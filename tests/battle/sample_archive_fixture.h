#pragma once
// The built sample archive extracted as the program folder, with the game data and the battle
// configuration read afresh from it; both are forgotten again when the test ends, however it
// ends. A source that includes it defines MARROWEN_SAMPLE_PAK.
#include <gtest/gtest.h>

#include <string>

#include "battle_records/bt_config.h"
#include "data/sections/game_data_reset.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"

namespace battle_test {

class SampleArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    velkor::battle::config().reset();
    ResetGameData();
  }
  void TearDown() override {
    ResetGameData();
    velkor::battle::config().reset();
    SetProgramFolder(L"");
  }

 private:
  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

}  // namespace battle_test
