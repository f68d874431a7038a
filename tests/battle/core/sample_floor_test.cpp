// The sample's first floor set up from the sample's tables as its battle script does it: every
// kind of object comes, none shares a cell, the floor's fixed potion lies there and the boss's
// reward gives the charm and the floor's youkon.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>

#include "battle_records/bt_config.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/stratum/floor_structure.h"
#include "battle/stratum/grid.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/fld_table_records.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace battle = velkor::battle;

constexpr std::int32_t kPlayer = 10;
constexpr std::int32_t kPotion = 0x06000001;
constexpr std::int32_t kCharm = 0x06000011;
constexpr std::int32_t kCaveBat = 0x21000180;
constexpr std::int32_t kSentryRat = 0x21000107;
// The sample battle's start cell and its sentry's post, eight west and one south of it (grid
// cells; the script's coordinates are two less).
constexpr battle::grid_point_t kSampleStart{49, 17};
constexpr battle::grid_point_t kSentryPost{41, 18};

// The sample archive extracted as the program folder, the game data fresh; the battle is
// released afterwards.
class SampleFloorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    battle::config().reset();
    ResetGameData();
  }
  void TearDown() override {
    battle::battle_process().release_body();
    ResetGameData();
    battle::config().reset();
    SetProgramFolder(L"");
  }

  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
};

TEST_F(SampleFloorTest, TheFirstFloorFillsItselfFromTheSampleTables) {
  {
    const scene_test::ScopedFakes fakes;
    battle::system_t* started = battle_test::StartSampleFirstFloor(kPlayer);
    ASSERT_NE(started, nullptr);
    battle::system_t& system = *started;

    const std::size_t before = system.units.size();
    EXPECT_TRUE(system.add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
    EXPECT_GE(system.units.size() - before, 2u) << "the floor's 2 to 4 enemies";
    EXPECT_LE(system.units.size() - before, 4u);
    const velkor::info::floorinf_t* trap_floor = system.get_trap_floor_record();
    ASSERT_NE(trap_floor, nullptr);
    bool stops = false;
    system.add_initial_stops(trap_floor->stop_count1, false, true, false, stops);
    system.add_initial_stops(trap_floor->stop_count2, true, false, true, stops);
    EXPECT_TRUE(stops);
    EXPECT_TRUE(system.add_initial_traps_for_floor(false, false));
    EXPECT_TRUE(system.add_initial_item(false));
    std::map<std::int32_t, int> kinds;
    std::multiset<std::int32_t> ids;
    std::set<velkor::stratum::grid_no> cells;
    for (const auto& entry : system.lowers.entries) {
      ++kinds[entry.object->base_info->id >> 24];
      ids.insert(entry.object->base_info->id);
      EXPECT_TRUE(cells.insert(entry.cell).second) << "two objects on cell " << entry.cell;
    }
    EXPECT_GE(kinds[0x01], 2) << "the floor's 2 or 3 traps";
    EXPECT_GE(kinds[0x26], 2) << "stops in rooms and the forced one in the corridors";
    const int items = static_cast<int>(ids.size()) - kinds[0x01] - kinds[0x26];
    EXPECT_GE(items, 3) << "the item budget of 3 to 5";
    EXPECT_LE(items, 6) << "and the fixed potion";
    EXPECT_EQ(ids.count(kPotion), 1u) << "the first floor's fixed potion";

    const std::size_t placed = system.lowers.entries.size();
    EXPECT_EQ(system.add_reward_item(battle::kInvalidPoint, 4, 1.0f, kCaveBat, false), -3)
        << "the boss's youkon of the floor";
    std::multiset<std::int32_t> reward;
    for (std::size_t i = placed; i < system.lowers.entries.size(); ++i)
      reward.insert(system.lowers.entries[i].object->base_info->id);
    EXPECT_EQ(reward.count(kCharm), 1u);
  }
}

TEST_F(SampleFloorTest, TheSecondFloorIsTwoRoomsJoinedByACorridor) {
  {
    const scene_test::ScopedFakes fakes;
    velkor::data::entered_players_section().modify() = {kPlayer};
    velkor::data::set_ivalue(0, kPlayer);
    battle::battle_process().start([] { return battle::make_system(true, false); });
    battle::system_t& system = *battle::current_system();
    ASSERT_EQ(battle::init_floor(1002, 0, 0, false), 0x25000001);
    ASSERT_TRUE(system.load_stratum(false));
    const velkor::stratum::floor_structure_t& floor = *system.stratum->structure;
    EXPECT_EQ(floor.rooms.size(), 2u);
    EXPECT_FALSE(floor.corridors.empty());
    int corridor_cells = 0;
    for (std::int32_t z = 0; z < static_cast<std::int32_t>(floor.height); ++z)
      for (std::int32_t x = 0; x < static_cast<std::int32_t>(floor.width); ++x)
        if (floor.is_walkable({x, z}) && floor.room_index_at({x, z}) < 0) ++corridor_cells;
    EXPECT_GT(corridor_cells, 0);
    const velkor::stratum::grid_no from = floor.room_exit_list(0).front();
    EXPECT_FALSE(floor.find_route(from, floor.room_exit_list(1).front(), {}).empty())
        << "the corridor joins the two rooms";
  }
}

// The exclamation mark springs when the player steps from a room into a corridor with an enemy
// within sight that was never hidden: the sample's sentry must hold a corridor cell next to a
// doorway of the start room, never walk away from it, and still count as an enemy to notice.
TEST_F(SampleFloorTest, TheSentryHoldsTheCorridorCellBeyondTheStartRoomsWestDoorway) {
  {
    const scene_test::ScopedFakes fakes;
    battle::system_t* started = battle_test::StartSampleFirstFloor(kPlayer);
    ASSERT_NE(started, nullptr);
    const velkor::stratum::floor_structure_t& floor = *started->stratum->structure;
    const std::int32_t room = floor.room_index_at(kSampleStart);
    ASSERT_GE(room, 0) << "the sample battle starts in a room";
    EXPECT_TRUE(floor.is_corridor_cell(floor.floor_cell_at(kSentryPost)));
    bool doorway_beside = false;
    for (const velkor::stratum::grid_no exit : floor.room_exit_list(room)) {
      const battle::grid_point_t door = battle::from_grid_no(exit);
      doorway_beside = doorway_beside || (std::abs(door.x - kSentryPost.x) + std::abs(door.z - kSentryPost.z) == 1 &&
                                          floor.room_index_at({door.x + 1, door.z}) == room);
    }
    EXPECT_TRUE(doorway_beside) << "one step from the doorway into the start room";

    const velkor::info::unitinf_t* record = velkor::info::find_unitinf(kSentryRat);
    ASSERT_NE(record, nullptr);
    const battle::placed_unit_t sentry = started->add_npc_unit(*record, kSentryPost, 2, 1, 1, false, false, true, nullptr, 0, 0);
    ASSERT_NE(sentry.unit, nullptr);
    EXPECT_STREQ(sentry.unit->get_name().c_str(), "Sentry Rat");
    EXPECT_FALSE(battle::logic::may_move(*sentry.unit)) << "its seal keeps it at its post";
    EXPECT_TRUE(battle::logic::may_act(*sentry.unit)) << "it still strikes whoever comes";
    EXPECT_FALSE(battle::logic::is_fixture(*sentry.unit)) << "a fixture would never be noticed";
  }
}

}  // namespace
