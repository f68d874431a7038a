// Computer-controlled units entering a battle: their seeds, type, level and variant, the floor's
// race pool, the population cap and special chance of the spawns, and the random enemy.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "battle/unit/creation.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::battle::grid_point_t;
using velkor::battle::kInvalidPoint;
using velkor::battle::placed_unit_t;
using velkor::battle::system_t;
using velkor::Interface::recording_view_t;

constexpr std::int32_t kRace = 0x1010;  // race ids go through the floor table as floats
// The lowest 32-bit value stands for "no number given". As a level it means the floor's own level,
// and in the puppet passives it marks an empty value.
constexpr std::int32_t kFloorLevel = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kFloorKey = 30;

// A unit record whose flag byte C (0x49) has `flag_c`.
velkor::info::unitinf_t Race(std::int32_t id, std::uint8_t flag_c = 0, std::uint8_t flag_a = 0) {
  auto record = battle_test::UnitInfo(id, 1, 50.0f, flag_a, flag_c);
  record.kind = 1;
  return record;
}

// Works on its own copy of the record and returns it, with the second value written over the four
// bytes at offset 20.
velkor::info::passiveinf_t SecondValue(velkor::info::passiveinf_t passive, std::int32_t second) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &second, sizeof second);
  return passive;
}

// Two rooms of 5 x 4 cells joined by a corridor column: 32 candidate cells away from the exits.
const std::vector<std::string> kTwoRooms = {
    "11111.22222",
    "11111.22222",
    "11111.22222",
    "11111.22222",
};

// Each test starts inside a running battle on floor level 5 with the two rooms loaded and six unit
// records in place. The other tables are written by the tests that need them.
class NpcCreationTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    // kRace + 2 to kRace + 4 have 0x02 in flag byte C and form the chain of the variant test.
    // kRace + 5 has it in flag byte A, which makes it a flagged unit for the cell cache and the
    // population cap.
    Write<velkor::info::unitinf_t>("btUnit", {Race(kRace), Race(kRace + 1), Race(kRace + 2, 0x02), Race(kRace + 3, 0x02),
                                              Race(kRace + 4, 0x02), Race(kRace + 5, 0, 0x02)});
    system_ = &StartBattle();
    LoadFloor(kTwoRooms);
    system_->floor_state->floor_level = 5;
  }
  void TearDown() override {
    // The units are released while the system that owns the list is still up, before the base
    // fixture ends the battle.
    system_->units.clear();
    BattleSystemTest::TearDown();
  }
  // The cast is unchecked and relies on the fixture having installed a recording view.
  recording_view_t& View() { return static_cast<recording_view_t&>(*system_->view); }
  const velkor::info::unitinf_t& Record(std::int32_t id) { return *velkor::info::find_unitinf(id); }
  placed_unit_t Add(std::int32_t id, grid_point_t at, std::int32_t level = kFloorLevel, bool second = false,
                            bool special = false, std::int32_t mode = 0) {
    // Passes false for the no-actor flag and no place for the handle. Tests that need either one
    // call add_npc_unit directly.
    return system_->add_npc_unit(Record(id), at, 4, mode, level, second, special, false, nullptr, 0, 0);
  }
  std::int32_t StoredLevel(const placed_unit_t& added) {
    return static_cast<unit::enemy_unit_t&>(*added.unit).get_npc_status().stored_level;
  }
  // The floor record of kFloorKey with race weights and the column header naming the races.
  void WriteFloor(const std::vector<std::pair<float, float>>& columns) {
    auto header = game_tables::Zeroed<velkor::info::floorinf_t>();
    header.id = static_cast<std::int32_t>(0x80000000u);
    auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
    floor.id = kFloorKey;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      header.weights[i] = columns[i].first;
      floor.weights[i] = columns[i].second;
    }
    Write<velkor::info::floorinf_t>("btFloor", {header, floor});
    system_->floor_state->floor = velkor::info::find_floorinf(kFloorKey);
  }

  system_t* system_ = nullptr;
};

TEST_F(NpcCreationTest, TheSeedWordsAreTurnedByTheCell) {
  system_->seeds = {0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x4B5A6978u};
  // The counter is copied before Add moves it on, so that make_object_args can replay the same
  // creation from the same starting value.
  const std::int32_t counter = *system_->next_serial;
  const placed_unit_t added = Add(kRace, {3, 5});
  ASSERT_TRUE(added.unit);
  // For cell (3, 5) the four words turn left by 6, 3, 5 and 8 bits. The last three amounts equal
  // x, z and x + z, so units on different cells start from different seeds although the system's
  // seeds are the same.
  const velkor::battle::seed_block_t turned = {std::rotl(0x12345678u, 6), std::rotl(0x9ABCDEF0u, 3),
                                               std::rotl(0x0F1E2D3Cu, 5), std::rotl(0x4B5A6978u, 8)};
  std::int32_t replay = counter;
  const unit::object_args_t expected =
      velkor::battle::make_object_args(system_, replay, &Record(kRace), {3, 5}, 4, turned, 0x100, nullptr);
  EXPECT_EQ(added.unit->serial, expected.serial);
  EXPECT_EQ(added.unit->seed0, expected.seed0);
  EXPECT_EQ(added.unit->seed1, expected.seed1);
  EXPECT_EQ(added.unit->area.x0, 3);
  EXPECT_EQ(system_->units.at(added.unit->serial), added.unit);
}

TEST_F(NpcCreationTest, TypeAndLevelFollowTheFlagsTheModeAndTheDifficulty) {
  WriteConfig({{118, std::int32_t{7}}});
  auto difficulty = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  // Each table holds pairs of a threshold and an offset, and the first threshold not below the
  // floor level decides. Level 5 is past 3 but within 10, so the first table adds 4; in the second
  // table it already meets 5, which adds -1.
  const std::int16_t first_table[4] = {3, 1, 10, 4};   // at 0x1C: floor level 5 reaches threshold 10
  const std::int16_t second_table[4] = {5, -1, 9, 20};  // at 0x34: threshold 5 already
  std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty) + 0x1C, first_table, sizeof first_table);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&difficulty) + 0x34, second_table, sizeof second_table);
  system_->difficulty = &difficulty;
  // The level sums are 12 + 7 = 19 for a special unit, 5 + 4 = 9 for mode 1 and 3 - 1 = 2 for mode
  // 1 with the second table. A special unit of the second table keeps its 0x200 and becomes 0xE00,
  // while a plain one becomes 0xC00 without the 0x100.
  struct Case {
    const char* what;
    bool second;
    bool special;
    std::int32_t mode;
    std::int32_t level;
    std::int32_t type;
    std::int32_t stored_level;
  } cases[] = {
      {"plain, the floor level", false, false, 0, kFloorLevel, 0x100, 5},
      {"second table", true, false, 0, 12, 0x200, 12},
      {"special plain adds config 118", false, true, 0, 12, 0xC00, 19},
      {"special second table", true, true, 0, 12, 0xE00, 19},
      {"mode 1 adds the first table's offset", false, false, 1, kFloorLevel, 0x100, 9},
      {"mode 1 second table adds the second's", true, false, 1, 3, 0x200, 2},
  };
  std::int32_t x = 0;
  for (const Case& c : cases) {
    const placed_unit_t added = Add(kRace, {x++, 0}, c.level, c.second, c.special, c.mode);
    ASSERT_TRUE(added.unit) << c.what;
    EXPECT_EQ(added.unit->type, c.type) << c.what;
    EXPECT_EQ(StoredLevel(added), c.stored_level) << c.what;
  }
  // The second table's -1 takes the level to 0x80000000, the very value that stands for "use the
  // floor level". Raising it by one keeps a stored level apart from that marker.
  const placed_unit_t low = Add(kRace, {0, 1}, -0x7FFFFFFF, true, false, 1);
  EXPECT_EQ(StoredLevel(low), -0x7FFFFFFF) << "the sum wraps to 0x80000000 and is raised by one";
  system_->floor_state->floor_level = 0;
  auto none = game_tables::Zeroed<velkor::info::difficultyinf_t>();
  system_->difficulty = &none;
  EXPECT_EQ(StoredLevel(Add(kRace, {1, 1}, kFloorLevel, false, false, 1)), 0) << "no threshold reached adds 0";
  // The system holds a bare pointer to a record on this function's stack, so it is cleared before
  // the record goes out of scope and the fixture tears down.
  system_->difficulty = nullptr;
}

TEST_F(NpcCreationTest, ASpecialUnitTakesItsVariantAndAVariantLoopStopsAtTheRecordMetTwice) {
  // The first variant of kRace + 2 names an id that has no unit record and is passed over. The
  // chain then runs from 2 to 3 to 4 and back to 3, where it has to stop.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kRace + 2, 49, 0x7FFF0000),
                                                  game_tables::Passive(kRace + 2, 49, kRace + 3),
                                                  game_tables::Passive(kRace + 3, 49, kRace + 4),
                                                  game_tables::Passive(kRace + 4, 49, kRace + 3)});
  EXPECT_EQ(Add(kRace + 2, {0, 0}).unit->info->id, kRace + 2) << "not special: the record itself";
  // The logging switch is global, so its value is saved and put back after the capture to keep
  // later tests unaffected.
  const int saved_logging = loggingEnabled;
  loggingEnabled = 1;
  testing::internal::CaptureStderr();
  const placed_unit_t added = Add(kRace + 2, {1, 0}, kFloorLevel, false, true);
  const std::string log = testing::internal::GetCapturedStderr();
  loggingEnabled = saved_logging;
  ASSERT_TRUE(added.unit);
  EXPECT_EQ(added.unit->info->id, kRace + 3) << "4 leads back to 3, which is used";
  EXPECT_EQ(added.unit->type, 0xC00);
  EXPECT_EQ(log, "battle\\btSystem(-1): error: unit variants loop. 1013\r\n");
}

TEST_F(NpcCreationTest, PuppetsOfPassive41ArePreloadedAndFlaggedUnitsDropTheCellCache) {
  // Each of the two records fills one value and leaves the other at the empty marker. Both filled
  // values are preloaded and the markers are skipped.
  Write<velkor::info::passiveinf_t>("btPassive",
                                    {SecondValue(game_tables::Passive(kRace + 1, 41, 0x30000001), kFloorLevel),
                                     SecondValue(game_tables::Passive(kRace + 1, 41, kFloorLevel), 0x30000002)});
  Add(kRace + 1, {0, 0});
  EXPECT_EQ(View().preloaded_puppets, (std::vector<std::int32_t>{0x30000001, 0x30000002}));

  // This call also builds the cache. Without it, flagged_cells would be unset from the start and
  // the two checks that follow would prove nothing.
  EXPECT_TRUE(system_->get_flagged_cells().empty());
  Add(kRace, {1, 0});
  EXPECT_TRUE(system_->flagged_cells) << "a plain unit keeps the cache";
  Add(kRace + 5, {2, 0});
  EXPECT_FALSE(system_->flagged_cells);
  // Asking again rebuilds the dropped cache, which now contains the cell of the flagged unit.
  EXPECT_EQ(system_->get_flagged_cells().size(), 1u);
}

TEST_F(NpcCreationTest, SecondTableUnitsAreListedAndNoActorQueuesNothing) {
  View().play_log.clear();
  const placed_unit_t quiet =
      system_->add_npc_unit(Record(kRace), {0, 0}, 4, 0, kFloorLevel, true, false, true, nullptr, 0, 0);
  ASSERT_TRUE(quiet.unit);
  EXPECT_EQ(quiet.handle, nullptr);
  EXPECT_TRUE(View().play_log.empty());
  ASSERT_EQ(system_->second_table_units.size(), 1u);
  // The list holds weak references, so it does not keep a unit alive and has to be locked before
  // use.
  EXPECT_EQ(system_->second_table_units[0].lock(), quiet.unit);

  system_->setup_hold.reset();
  system_t::command_handle_t handle;
  const placed_unit_t shown =
      system_->add_npc_unit(Record(kRace), {1, 0}, 4, 0, kFloorLevel, false, false, false, &handle, 0, 0);
  EXPECT_EQ(handle, shown.handle);
  ASSERT_GE(View().play_log.size(), 2u);
  EXPECT_EQ(View().play_log.back().operation, "hide");
  EXPECT_EQ(View().play_log.back().numbers, (std::vector<double>{0.0}));
}

TEST_F(NpcCreationTest, TheRacePoolTakesThePositiveColumnsOfTheFloor) {
  // The header value is 4113.7 and must come out as race 4113. The first and third columns, with
  // weights 0 and -1, show that a race needs a weight above zero to enter the pool.
  WriteFloor({{static_cast<float>(kRace), 0.0f}, {static_cast<float>(kRace + 1) + 0.7f, 3.0f}, {1234.0f, -1.0f}});
  system_t::race_distributer_t& pool = system_->get_race_distributer();
  ASSERT_EQ(pool.entries.size(), 1u);
  EXPECT_EQ(pool.entries[0].value, kRace + 1) << "the header's float truncated";
  EXPECT_EQ(pool.entries[0].weight, 3.0);
  EXPECT_EQ(pool.pick(), kRace + 1);
  EXPECT_EQ(&system_->get_race_distributer(), &pool) << "made once";

  // The pool is kept once it has been made, so it must be thrown away before a changed floor
  // record can show in it.
  system_->enemy_races.reset();
  WriteFloor({{static_cast<float>(kRace), 0.0f}, {static_cast<float>(kRace + 1), 0.0f}});
  EXPECT_TRUE(system_->get_race_distributer().entries.empty()) << "all weights 0: an empty pool";
  // An empty pool answers 0 instead of a race, which callers have to treat as nothing to spawn.
  EXPECT_EQ(system_->get_race_distributer().pick(), 0);
}

TEST_F(NpcCreationTest, TheCapIsTheRoomsTimesConfig94AndIsDecidedOncePerCall) {
  WriteFloor({{static_cast<float>(kRace), 1.0f}});
  // The cap is the number of rooms times config 94, with halves rounded to the even number: 2.5
  // gives 2 and 3.5 gives 4. Spawning needs fewer living enemies than the cap. With one living and
  // a cap of 2, a call for three still makes all three, because the test is not repeated for each
  // unit.
  struct Case {
    const char* what;
    double config94;
    std::int32_t living;
    bool force;
    std::int32_t count;
    std::size_t made;
  } cases[] = {
      {"two rooms: a third living enemy is refused", 1.0, 2, false, 1, 0},
      {"a forced request still spawns", 1.0, 2, true, 1, 1},
      {"one living: the whole call spawns", 1.0, 1, false, 3, 3},
      {"1.25 x 2 rounds to 2", 1.25, 2, false, 1, 0},
      {"1.75 x 2 rounds to 4", 1.75, 3, false, 1, 1},
      {"a count below 1 makes nothing", 1.0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    system_->units.clear();
    WriteConfig({{94, c.config94}});
    // The floor pointer is fetched again after the config is written, so that it does not go on
    // pointing at a record from before the write.
    system_->floor_state->floor = velkor::info::find_floorinf(kFloorKey);
    for (std::int32_t i = 0; i < c.living; ++i) Add(kRace, {i, 0});
    View().play_log.clear();
    const auto made = system_->spawn_units(kInvalidPoint, 4, c.count, 0, c.force, 0.0f);
    EXPECT_EQ(made.size(), c.made) << c.what;
    EXPECT_TRUE(View().play_log.empty()) << c.what << ": the caller shows them";
  }
  system_->units.clear();
  WriteConfig({{94, 0.5}});  // a cap of 1
  system_->floor_state->floor = velkor::info::find_floorinf(kFloorKey);
  auto dead = Add(kRace, {0, 0}).unit;
  // Half a point of HP is above zero but below 1, which is the limit for counting as living.
  // Together with the flagged unit, the floor holds two units and counts none against the cap of
  // 1.
  static_cast<unit::enemy_unit_t&>(*dead).set_hp(0.5, false, 50.0);
  Add(kRace + 5, {1, 0});
  // Carries the verdict from one unit to the next within a call: 0 means not decided yet, and it
  // becomes 1 once spawning is allowed.
  std::int32_t decision = 0;
  EXPECT_EQ(system_->spawn_race_if_below_cap(decision, false, system_->get_race_distributer()), kRace)
      << "units below 1 HP and flagged units do not count";
  EXPECT_EQ(decision, 1);
}

TEST_F(NpcCreationTest, TheSpawnChanceDrawsFromTheDungeonGenerator) {
  for (std::uint64_t state : {0x0123456789ABCDEFull, 0x1ull, 0xFEDCBA9876543210ull}) {
    for (float p : {0.25f, 0.5f, 0.75f}) {
      velkor::data::store_chance_generator(velkor::data::dungeon_state_for_write(), velkor::Xorshift::xorshift_t<64>(state));
      // A second generator with the same state makes the same draw, which predicts the answer. The
      // comparison is strict: the chance must be greater than the number drawn.
      velkor::Xorshift::xorshift_t<64> copy(state);
      const bool expected = static_cast<double>(p) > copy.canonical_real();
      EXPECT_EQ(system_t::spawn_chance(p), expected) << state << " " << p;
      const velkor::data::dungeon_state_t& after = velkor::data::dungeon_state();
      EXPECT_EQ(velkor::data::chance_generator(after).state(), copy.state());
      EXPECT_EQ(after.seeds[2], static_cast<std::uint32_t>(copy.state())) << "seed B holds the low word";
    }
  }
  // Chances of 0 or less and of 1 or more are settled without the generator. Its state must still
  // be 5 afterwards, so such calls do not shift later draws.
  velkor::data::store_chance_generator(velkor::data::dungeon_state_for_write(), velkor::Xorshift::xorshift_t<64>(5));
  EXPECT_FALSE(system_t::spawn_chance(0.0f));
  EXPECT_FALSE(system_t::spawn_chance(-1.0f));
  EXPECT_TRUE(system_t::spawn_chance(1.0f));
  EXPECT_EQ(velkor::data::chance_generator(velkor::data::dungeon_state()).state(), 5u) << "no draw at the ends";
}

TEST_F(NpcCreationTest, ARandomEnemyNearAPointFacesItAndTheFloorsRacesArePreloadedOnce) {
  WriteFloor({{static_cast<float>(kRace), 1.0f}});
  // While this flag is set, the next random enemy preloads the floor's races and clears it. The
  // second enemy of this test must therefore add nothing to the preloaded list.
  system_->races_pending = true;
  system_t::candidate_list_t candidates;
  const grid_point_t point{3, -1};  // off the floor: the nearest cell is the one below
  const placed_unit_t added = system_->add_random_enemy(point, candidates, {}, 0.0);
  ASSERT_TRUE(added.unit);
  const grid_point_t cell{added.unit->area.x0, added.unit->area.z0};
  EXPECT_EQ(cell, (grid_point_t{3, 0}));
  const grid_point_t step = velkor::battle::dir_step(static_cast<std::uint32_t>(added.unit->dir));
  EXPECT_EQ((grid_point_t{cell.x + step.x, cell.z + step.z}), point) << "one step toward the point";
  // The candidate list is an optional that gets filled when a cell has to be drawn from the whole
  // floor, and here it stays unset.
  EXPECT_FALSE(candidates) << "a free cell near the point needs no list";
  EXPECT_EQ(View().preloaded_races, (std::vector<std::int32_t>{kRace}));
  EXPECT_FALSE(system_->races_pending);
  system_->add_random_enemy(point, candidates, {}, 0.0);
  EXPECT_EQ(View().preloaded_races.size(), 1u);
}

TEST_F(NpcCreationTest, ARandomEnemyTakesItsCellFromTheListAndAnEmptyListStays) {
  WriteFloor({{static_cast<float>(kRace), 1.0f}});
  system_t::candidate_list_t candidates;
  bool asked = false;
  // The single = in the filter is meant: it notes that the filter was asked and returns the same
  // answer. The special chance is 0.0, so a special type can come from the filter alone.
  const placed_unit_t added = system_->add_random_enemy(
      kInvalidPoint, candidates, [&](const velkor::info::unitinf_t& record) { return asked = record.id == kRace; }, 0.0);
  ASSERT_TRUE(added.unit);
  EXPECT_TRUE(asked);
  EXPECT_EQ(added.unit->type, 0xC00) << "the filter made it special";
  ASSERT_TRUE(candidates);
  // The rooms have 40 cells, and leaving out the 4 + 4 beside the corridor gives 32 candidates.
  // The cell used is taken out of the list, so a later call with the same list cannot pick it
  // again.
  EXPECT_EQ(candidates->size(), 31u);
  EXPECT_EQ(std::count(candidates->begin(), candidates->end(),
                       velkor::battle::to_grid_no({added.unit->area.x0, added.unit->area.z0})),
            0);

  // A list that exists but is empty differs from one that is unset: it counts as used up and is
  // not built anew, so no unit is made.
  system_t::candidate_list_t empty{std::vector<velkor::stratum::grid_no>{}};
  const std::size_t units = system_->units.size();
  EXPECT_FALSE(system_->add_random_enemy(kInvalidPoint, empty, {}, 0.0).unit);
  EXPECT_EQ(system_->units.size(), units);
  EXPECT_TRUE(empty && empty->empty()) << "the list remains for the next attempt";
}

}  // namespace
