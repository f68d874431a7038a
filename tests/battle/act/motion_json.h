#pragma once
// A motion table written from JSON by the data tool, as the game reads it.
#include <gtest/gtest.h>

#include <string>

#include "battle/act/motion/motion.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace act_test {

inline velkor::battle::act::motion_map_t MotionsFromJson(const std::string& json) {
  const test_support::TempFolder folder;
  folder.write("btMotion.json", json);
  const std::string packed = (folder.path() / "btMotion.dat").string();
  const test_support::ProgramRun run = test_support::RunDataTool(
      {"tree", "encode", (folder.path() / "btMotion.json").string(), packed}, folder.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return velkor::battle::act::read_motion_file(packed.c_str());
}

}  // namespace act_test
