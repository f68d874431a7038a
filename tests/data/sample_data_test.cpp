#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "battle/bt_config.h"
#include "battle/floor_records.h"
#include "data/game_data_reset.h"
#include "data/game_variables.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/file_layer.h"
#include "vlib/log.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

void UseTestHome() {
  static test_support::TempFolder home;
  static const bool done = (test_support::UseTemporaryHome(home.path()), true);
  (void)done;
}

TEST(SampleDataTest, ConfigurationAndFloorsLoadWithoutErrors) {
  test_support::TempFolder folder = (UseTestHome(), test_support::TempFolder());
  const test_support::ProgramRun extract = test_support::RunDataTool(
      {"pak", "extract", MARROWEN_SAMPLE_PAK, (folder.path() / "program").string()}, folder.path(),
      folder.path() / "home");
  ASSERT_EQ(extract.exit_code, 0) << extract.err;
  SetProgramFolder((folder.path() / "program").wstring());
  velkor::battle::config().reset();
  loggingEnabled = 1;

  testing::internal::CaptureStderr();
  ResetGameData();
  const int floor_level = velkor::battle::floor_level(1002);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, Not(HasSubstr("mismatch config id")));
  EXPECT_THAT(log, Not(HasSubstr("error")));
  EXPECT_EQ(velkor::data::get_signed(14), 20) << "the player's starting MP from configuration id 2";
  EXPECT_EQ(floor_level, 2);
  EXPECT_EQ(velkor::battle::floor_number(1001), 1);

  ResetGameData();
  SetProgramFolder(L"");
}

}  // namespace
