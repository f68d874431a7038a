// A battle's set-up replayed from its seeds: a floor generated from the seed words, the player
// and two companions, twenty units without a point and a few reinforcements give the same
// placement in every run, kept as a golden file; another seed word 3 (script integer 11) gives
// another one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "battle/core/placement/script_placements.h"
#include "battle/core/system.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/cave_floor.h"
#include "tests/battle/test_unit.h"
#include "tests/support/fixture_file.h"
#include "vlib/random/random_engine.h"

namespace {

namespace data = velkor::data;
using velkor::battle::kInvalidCoordinate;

constexpr std::int32_t kPlayer = 0x21000001;
constexpr std::int32_t kValetA = 0x21000010;
constexpr std::int32_t kValetB = 0x21000011;
using battle_test::Character;
constexpr std::int32_t kRat = battle_test::kCaveRat;
constexpr std::int32_t kBat = battle_test::kCaveBat;
constexpr std::int32_t kFloorKey = battle_test::kCaveFloorKey;
constexpr std::uint32_t kSeeds[4] = {0x1234ABCDu, 0x0BADF00Du, 0x00C0FFEEu, 0x5EED5EEDu};

class BattleReplayTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    Write<velkor::info::unitinf_t>("btUnit", {Character(kPlayer, 30.0f), Character(kValetA, 20.0f),
                                              Character(kValetB, 20.0f), Character(kRat, 8.0f),
                                              Character(kBat, 6.0f)});
    Write<velkor::info::floorinf_t>("btFloor", battle_test::CaveFloorRecords());
    WriteConfig({{94, 4.0}});
  }

  // The placement of the fixed set-up under these seed words: one line per unit in serial order.
  std::string PlacementRecord(const std::uint32_t (&seeds)[4]) {
    battle_test::UseCaveVariables(seeds, kPlayer, {kValetA, kValetB});
    velkor::battle::system_t& system = StartBattle();
    EXPECT_TRUE(system.load_stratum(false));
    velkor::battle::set_player_result_t player = system.set_player(kPlayer, velkor::battle::kInvalidPoint, 4, true);
    EXPECT_TRUE(player.ok);
    system.settle_party(player.handle, player.valets);
    for (int i = 0; i < 20; ++i) {
      const std::int32_t race = i % 3 == 2 ? kBat : kRat;
      EXPECT_NE(velkor::battle::add_any_unit(race, kInvalidCoordinate, kInvalidCoordinate, 8, 0, 0), 0) << i;
    }
    EXPECT_FALSE(system.spawn_units(velkor::battle::kInvalidPoint, 4, 3, 0, true, 0.0f).empty());

    std::ostringstream record;
    record << std::hex;
    for (const auto& [serial, unit] : system.units) {
      record << serial << ' ' << unit->base_info->id << std::dec << ' ' << unit->area.x0 << ',' << unit->area.z0 << ' '
             << unit->dir << ' ' << std::hex << unit->type << std::dec << ' ' << unit->get_level() << std::hex << '\n';
    }
    EndBattle();
    return record.str();
  }
};

TEST_F(BattleReplayTest, TheSameSeedsGiveTheSamePlacementWhateverRanBefore) {
  const std::string first = PlacementRecord(kSeeds);
  // Another battle in between, and the global engine stepped: neither reaches the set-up.
  for (int i = 0; i < 17; ++i) velkor::random_u32();
  const std::uint32_t other[4] = {kSeeds[0], kSeeds[1], kSeeds[2], kSeeds[3] ^ 0x00010000u};
  const std::string changed = PlacementRecord(other);
  const std::string second = PlacementRecord(kSeeds);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, test_support::FixtureBytes("battle/replay_placement.txt")) << first;
  EXPECT_NE(changed, first) << "seed word 3 takes part";
}

}  // namespace
