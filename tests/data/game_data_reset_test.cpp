/*
 * Checks what ResetGameData leaves behind. One test changes variables, a valet and the reserves,
 * resets twice and compares the encoded save members byte for byte, so a section that drifts
 * between resets shows up. The other loads record tables, fills two sections and checks which of
 * them a reset empties.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/sections/game_data_block.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace data = velkor::data;

class GameDataResetTest : public game_tables::GameTablesTest {
 protected:
  // The saved members but "rdrp", whose roll states are drawn afresh by every reset.
  static std::map<std::string, std::vector<std::uint8_t>> Saved() {
    // The member ranges are copied into vectors before this buffer goes away, so the returned map
    // stands on its own.
    std::vector<std::uint8_t> out;
    EncodeGameDataBlock(out);
    const std::uint8_t* position = out.data();
    const packed_node_t root = packed_node_t::read(position, out.data() + out.size(), false);
    std::map<std::string, std::vector<std::uint8_t>> members;
    for (const char* key : {"ivalue", "fvalue", "svalue", "pc", "exist", "dvalet", "avalet", "cvalet", "vyriki",
                            "ryriki", "items", "strage", "delivery", "notimport", "build", "shortcut", "kill",
                            "bexp", "status", "dungeon", "result"}) {
      const auto bytes = root.find_binary_member(velkor::string_t(key));
      members[key].assign(bytes.first, bytes.second);
    }
    return members;
  }
};

TEST_F(GameDataResetTest, TwoResetsEqualOneAndMoveTheCounterOnceEach) {
  data::set_ivalue(32, 9);
  data::set_valet_hp(3, 1.0);
  (void)data::reserves();
  data::set_valet_active(5, true);

  // Read after the changes above, so that the difference counts the reset alone.
  const int32_t before = data::player_passives_change_count();
  ResetGameData();
  const int32_t once = data::player_passives_change_count();
  EXPECT_EQ(once, before + 1);
  EXPECT_EQ(data::get_signed(32), 0);
  EXPECT_FALSE(data::player_status_holder().exists());
  EXPECT_FALSE(data::reserves_holder().exists());
  EXPECT_TRUE(data::active_valets().empty());
  const auto after_one = Saved();
  // Guards the comparison below: two maps of empty members would be equal too.
  EXPECT_FALSE(after_one.at("ivalue").empty());

  ResetGameData();
  // The counter moves again although the first reset left nothing to clear.
  EXPECT_EQ(data::player_passives_change_count(), once + 1);
  EXPECT_EQ(Saved(), after_one);
}

TEST_F(GameDataResetTest, TablesReloadButTheRaceNumbersStay) {
  (void)velkor::info::find_unitinf(1);
  (void)velkor::info::find_racenoinf(0x10020, 1);
  (void)data::buildup_cost_table();
  // Without a loaded table here, the check after the reset would prove nothing.
  ASSERT_TRUE(velkor::fld_table<velkor::info::unitinf_t>().is_loaded());
  ResetGameData();
  EXPECT_FALSE(velkor::fld_table<velkor::info::unitinf_t>().is_loaded());
  EXPECT_TRUE(velkor::fld_table<velkor::info::racenoinf_t>().is_loaded());
  // Filled after the first reset, so the second one has something to empty.
  data::record_table_section().modify()[12] = {};
  data::cannot_import_items_section().modify().insert(5);
  ResetGameData();
  EXPECT_TRUE(data::record_table().empty());
  EXPECT_TRUE(data::cannot_import_items().empty());
}

}  // namespace
