// The sample's weapon swings twice: its passive-58 attack record is a double-swing record, and an
// act command with it runs the double use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "battle_records/bt_config.h"
#include "battle/logic/context/use_context.h"
#include "battle/turn/player_commands.h"
#include "data/sections/game_data_reset.h"
#include "tests/battle/plain_unit.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/info_lookups.h"

namespace sample_double_swing_test {

// Unpacks the sample archive into a temporary program folder, follows the weapon's passive of kind
// 58 to its skill record and checks that this record chooses the double use. Game data is reset
// before the lookups so that they read from the new folder, and data, battle config and program
// folder are reset at the end for the tests that follow.
TEST(SampleDoubleSwingTest, TheSampleWeaponsAttackRecordSwingsTwice) {
  // The comma operator makes sure the temporary home is set before the folder object is
  // constructed.
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error))
      << error;
  ResetGameData();
  const velkor::info::skillinf_t* attack = nullptr;
  for (const velkor::info::passiveinf_t& record : velkor::info::equal_range_passiveinf(0x07000001)) {
    if (record.kind != 58) continue;
    std::int32_t skill_id = 0;
    // Copying the bytes at offset 28 avoids reading them through a pointer of another type.
    std::memcpy(&skill_id, reinterpret_cast<const std::uint8_t*>(&record) + 28, sizeof skill_id);
    attack = velkor::info::find_skillinf(skill_id);
  }
  ASSERT_NE(attack, nullptr) << "the weapon names its attack record";
  EXPECT_NE(attack->flags_82 & 0x80, 0);
  EXPECT_EQ(attack->motion_key, 0x23000001);

  velkor::info::unitinf_t info{};
  velkor::battle::unit::object_args_t args;
  args.info = &info;
  args.type = 1;
  battle_test::TestUnit player(args);
  // The player was given no passive 64, so the choice rests on bit 0x80 of flags_82, checked
  // above.
  velkor::battle::logic::use_context_t context(attack, 0, {}, 0);
  EXPECT_EQ(velkor::battle::logic::choose_act_producer(player, context),
            velkor::battle::logic::act_producer_kind_t::double_use);
  ResetGameData();
  velkor::battle::config().reset();
  SetProgramFolder(L"");
}

}  // namespace sample_double_swing_test
