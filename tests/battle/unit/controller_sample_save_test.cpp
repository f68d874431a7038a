// The sample's first floor, set up from the sample's tables and saved as the game saves a battle:
// the player's property object holds the 11-element "pc" array and every computer-controlled
// unit's the 49-element "ai" array, each beginning with its version 1, and the saved arrays
// read back into controllers that write the same arrays again.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/unit/controllers.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

namespace battle = velkor::battle;

constexpr std::int32_t kPlayer = 10;

// Two dumps compare as plain strings, so a mismatch prints both trees in full instead of only
// saying that two nodes differ.
std::string Dumped(const packed_node_t& node) {
  std::ostringstream text;
  node.dump(text);
  return text.str();
}

// The saved array read into a controller and written again, as a dump.
template <class Controller>
std::string Rewritten(const packed_node_t& array) {
  // The controller writes itself as one element of whatever writer it is given, so a root array
  // has to wrap it, and its own array is then the root's front element. The bytes stay alive until
  // the dump is taken.
  velkor::tree_array_writer_t root;
  Controller::read(array)->write(root);
  const std::vector<std::uint8_t> bytes = root.finish();
  const std::uint8_t* position = bytes.data();
  const packed_node_t again = packed_node_t::read(position, bytes.data() + bytes.size(), false);
  return Dumped(again.array()->front());
}

TEST(ControllerSampleSaveTest, TheSampleBattlesUnitsSaveTheirControllerArrays) {
  // The comma operator puts the temporary home in place before the folder object is constructed.
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error))
      << error;
  // Configuration and tables are global to the process, so what an earlier test left in them is
  // cleared here, and the same resets at the end keep the sample out of later tests.
  battle::config().reset();
  ResetGameData();
  // Declared outside the block because the scoped source below holds its address. The test never
  // moves this clock, so the elapsed time stays at zero and reading an "ai" array advances its
  // generators by no steps; otherwise the rewritten array would differ from the saved one.
  platform::clock::ManualSource clock;
  {
    const platform::clock::ScopedSource scoped(&clock);
    platform::clock::ProcessClock().restart();
    const scene_test::ScopedFakes fakes;
    battle::system_t* started = battle_test::StartSampleFirstFloor(kPlayer);
    ASSERT_NE(started, nullptr);
    battle::system_t& system = *started;
    ASSERT_TRUE(system.add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));

    velkor::tree_object_writer_t document;
    ASSERT_TRUE(system.save_data(document));
    const std::vector<std::uint8_t> bytes = document.finish();
    const std::uint8_t* position = bytes.data();
    const packed_node_t tree = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    const packed_node_t* units = tree.find("units");
    ASSERT_TRUE(units != nullptr && units->array() != nullptr);
    // Both counts are checked after the loop, since a save without any controller arrays would run
    // through the loop without a failed expectation.
    int players = 0;
    int npcs = 0;
    for (const packed_node_t& properties : *units->array()) {
      const packed_node_t* pc = properties.find("pc");
      const packed_node_t* ai = properties.find("ai");
      if (pc != nullptr) {
        ++players;
        ASSERT_NE(pc->array(), nullptr);
        EXPECT_EQ(pc->array()->size(), 11u);
        EXPECT_EQ(pc->array()->front().as_int_or(0), 1);
        EXPECT_EQ(Rewritten<battle::logic::pc_t>(*pc), Dumped(*pc));
      }
      if (ai != nullptr) {
        ++npcs;
        ASSERT_NE(ai->array(), nullptr);
        EXPECT_EQ(ai->array()->size(), 49u);
        EXPECT_EQ(ai->array()->front().as_int_or(0), 1);
        EXPECT_EQ(Rewritten<battle::logic::ai_t>(*ai), Dumped(*ai)) << "read at a standing clock";
      }
    }
    EXPECT_EQ(players, 1);
    EXPECT_GE(npcs, 2) << "the floor's enemies";
    platform::clock::ProcessClock().restart();
  }
  // The battle goes before the tables it was set up from.
  battle::battle_process().release_body();
  ResetGameData();
  battle::config().reset();
  SetProgramFolder(L"");
}

}  // namespace
