#pragma once
// A motion table written from JSON by the data tool's tree encoder, as the game reads it. The
// encoder runs in the test's own process: the tool's program runs are the tools tests' to judge,
// and a sanitized run of it per table cost most of these tests' time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/act/motion/motion.h"
#include "tests/support/temp_folder.h"
#include "tools/data/commands.h"

namespace act_test {

// "marrowen-data tree encode SOURCE TARGET"; its exit code.
inline int EncodeTree(std::string source, std::string target) {
  std::string command = "encode";
  std::vector<char*> arguments = {command.data(), source.data(), target.data()};
  return RunTreeCommand(static_cast<int>(arguments.size()), arguments.data());
}

inline velkor::battle::act::motion_map_t MotionsFromJson(const std::string& json) {
  const test_support::TempFolder folder;
  folder.write("btMotion.json", json);
  const std::string packed = (folder.path() / "btMotion.dat").string();
  EXPECT_EQ(EncodeTree((folder.path() / "btMotion.json").string(), packed), 0) << json;
  return velkor::battle::act::read_motion_file(packed.c_str());
}

}  // namespace act_test
