// A whole floor set up from its seed words as a floor script does it: the player and a
// companion, the initial enemies, stops, traps and items, a boss's reward and a script's
// weighted stops. Every object, the battle's generators and the persistent ones the set-up
// draws on come out the same in every run and every process, kept as a golden file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "data/sections/dungeon_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/streak_rolls.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/cave_floor.h"
#include "tests/battle/floor_setup_tables.h"
#include "tests/battle/test_unit.h"
#include "tests/support/fixture_file.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"
#include "vlib/random/random_engine.h"

namespace {

namespace info = velkor::info;
namespace floor_setup = battle_test::floor_setup;
using velkor::battle::system_t;

constexpr std::int32_t kPlayer = 0x21000001;
constexpr std::int32_t kValet = 0x21000010;
using battle_test::Character;
constexpr std::int32_t kRat = battle_test::kCaveRat;
constexpr std::int32_t kBat = battle_test::kCaveBat;
constexpr std::uint32_t kSeeds[4] = {0x1234ABCDu, 0x0BADF00Du, 0x00C0FFEEu, 0x5EED5EEDu};

// The cave floor with the counts of everything the set-up places.
std::vector<info::floorinf_t> FloorRecords() {
  std::vector<info::floorinf_t> records = battle_test::CaveFloorRecords();
  floor_setup::SetCounts(records[1], {{3, 5}, {2, 4}, {1, 3}, {1, 1}, {3, 5}, {1, 2}, {2, 4}});
  return records;
}

// A tree node as text on a line; the elements of an array of objects a line each.
void Print(std::ostream& out, const packed_node_t& node) {
  const packed_node_t::array_t* array = node.array();
  if (array == nullptr || array->empty() || !array->front().is_object()) {
    out << ' ';
    node.dump(out);
    out << '\n';
    return;
  }
  out << '\n';
  for (const packed_node_t& element : *array) {
    out << "  ";
    element.dump(out);
    out << '\n';
  }
}

class FloorSetUpReplayTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    std::vector<info::unitinf_t> units = floor_setup::ObjectRecords();
    units.insert(units.end(), {Character(kPlayer, 30.0f), Character(kValet, 20.0f), Character(kRat, 8.0f),
                               Character(kBat, 6.0f)});
    Write<info::unitinf_t>("btUnit", units);
    Write<info::floorinf_t>("btFloor", FloorRecords());
    Write<info::droppedinf_normal_t>("btDroppednormal", floor_setup::DropRecords());
    Write<info::difficultyinf_t>("btDifficulty", {floor_setup::Difficulty()});
    WriteConfig({{94, 4.0}, {85, 0.5}});
  }

  // The whole set-up under these seed words, as the battle would save it, and the persistent
  // generators it drew on.
  std::string SetUpRecord(const std::uint32_t (&seeds)[4]) {
    Reload();
    battle_test::UseCaveVariables(seeds, kPlayer, {kValet});
    // The game's persistent drop generators, as a saved game brings them.
    velkor::data::streak_roll_pair_t& rolls = velkor::data::streak_rolls_section().modify();
    rolls[0] = {velkor::Xorshift::xorshift_t<64>(0x0123456789ABCDEFull), {}};
    rolls[1] = {velkor::Xorshift::xorshift_t<64>(0x0FEDCBA987654321ull), {}};
    system_t& system = StartBattle();
    EXPECT_TRUE(system.load_stratum(false));
    velkor::battle::set_player_result_t player =
        system.set_player(kPlayer, velkor::battle::kInvalidPoint, 4, true);
    EXPECT_TRUE(player.ok);
    system.settle_party(player.handle, player.valets);

    EXPECT_TRUE(system.add_initial_enemies(0, static_cast<std::int32_t>(0x80000000u)));
    EXPECT_TRUE(system.add_initial_enemies(2, 2));
    const info::floorinf_t* trap_floor = system.get_trap_floor_record();
    EXPECT_NE(trap_floor, nullptr);
    bool stops = false;
    if (trap_floor != nullptr) {
      system.add_initial_stops(trap_floor->stop_count1, false, true, false, stops);
      system.add_initial_stops(trap_floor->stop_count2, true, false, true, stops);
    }
    EXPECT_TRUE(stops);
    EXPECT_TRUE(system.add_initial_traps_for_floor(false, false));
    EXPECT_TRUE(system.add_initial_item(false));
    const std::size_t before_reward = system.lowers.entries.size();
    system.add_reward_item(velkor::battle::kInvalidPoint, 4, 1.0f, 0, false);
    EXPECT_GT(system.lowers.entries.size(), before_reward) << "the reward placed items";
    system.add_weighted_stops(5.0, {{floor_setup::Stop(1012), 2.5}, {floor_setup::Stop(1015), 1.0}});

    velkor::tree_object_writer_t document;
    EXPECT_TRUE(system.save_data(document));
    const std::vector<std::uint8_t> bytes = document.finish();
    const std::uint8_t* position = bytes.data();
    const packed_node_t root = packed_node_t::read(position, bytes.data() + bytes.size(), false);
    std::ostringstream record;
    record << std::hex << "seed words";
    for (std::uint32_t word : system.seeds) record << ' ' << word;
    record << std::dec << '\n';
    for (const char* key : {"turn", "general", "reloc", "rlocate", "ritem", "rtrap", "rbomb", "renemy",
                            "racqs", "stratum", "units", "lowers"}) {
      record << key;
      if (const packed_node_t* node = root.find(key)) Print(record, *node);
      else record << " -\n";
    }
    record << std::hex << "drops " << velkor::data::streak_rolls()[0].generator.state() << ' '
           << velkor::data::streak_rolls()[1].generator.state() << std::dec << " mutants "
           << velkor::data::mutant_counter(velkor::data::dungeon_state()) << '\n';
    EndBattle();
    return record.str();
  }
};

TEST_F(FloorSetUpReplayTest, TheSameSeedsSetTheSameFloorUpInEveryRun) {
  const std::string first = SetUpRecord(kSeeds);
  for (int i = 0; i < 11; ++i) velkor::random_u32();
  const std::uint32_t other[4] = {kSeeds[0] ^ 0x00000100u, kSeeds[1], kSeeds[2], kSeeds[3]};
  const std::string changed = SetUpRecord(other);
  const std::string second = SetUpRecord(kSeeds);
  EXPECT_NE(changed, first) << "seed word 0 takes part";
  EXPECT_EQ(second, first) << "another set-up in between reaches nothing of this one";
  EXPECT_EQ(first, test_support::FixtureBytes("battle/replay_floor_setup.txt")) << first;
}

}  // namespace
