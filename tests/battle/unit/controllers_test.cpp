/*
 * Exercises the controllers of battle units in memory: the visited-cell history, the conversion of
 * a saved cell to a point, the random streams, the per-turn flags and the memory of once-only
 * passives. The first tests call free functions directly; the rest go through a fixture that fills
 * the unit and passive tables and builds units either standing alone or bound to a started battle.
 * A unit's seed pair determines the starting states of its streams, and reseeding later moves each
 * by its own count. The fixture saves and restores two global reserve counters that a test
 * overwrites.
 */
#include "battle/unit/controllers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle_records/grid_point.h"
#include "battle/stratum/grid.h"
#include "battle/unit/creation.h"
#include "battle/unit/enemy.h"
#include "data/sections/reserves.h"
#include "platform/clock/clock.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/grid_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace logic = velkor::battle::logic;
namespace unit = velkor::battle::unit;
using Cells = std::deque<logic::cell_t>;
constexpr logic::cell_t kNone = logic::kNoCell;

constexpr std::int32_t kEnemyRace = 0x21000003;
constexpr std::int32_t kOwner = 0x21000009;

struct PushCase {
  const char* name;
  Cells before;
  logic::cell_t cell;
  Cells after;
};

// A cell already present is moved, not duplicated, and the cap applies after insertion. The
// no-cell value is special only at the front: it is stored in an empty history, ignored by a
// filled one, and replaced by the next real cell, while one further back stays put.
TEST(PushHistoryTest, KeepsDistinctCellsMostRecentFirstUpToTheCap) {
  const std::vector<PushCase> cases = {
      {"-1 into an empty history is stored", {}, kNone, {kNone}},
      {"the next cell replaces a -1 front", {kNone}, 4, {4}},
      {"-1 onto a history changes nothing", {4, 5}, kNone, {4, 5}},
      {"the front cell again changes nothing", {4, 5, 6}, 4, {4, 5, 6}},
      {"a deeper cell moves to the front", {4, 5, 6}, 6, {6, 4, 5}},
      {"a new cell goes to the front", {4, 5}, 7, {7, 4, 5}},
      {"eight entries drop the oldest", {1, 2, 3, 4, 5, 6, 7, 8}, 9, {9, 1, 2, 3, 4, 5, 6, 7}},
      {"a deeper -1 stays", {4, kNone, 5}, 6, {6, 4, kNone, 5}},
  };
  for (const PushCase& c : cases) {
    Cells history = c.before;
    logic::push_history(history, c.cell, 8);
    EXPECT_EQ(history, c.after) << c.name;
  }
  Cells waypoints{1, 2, 3, 4, 5};
  logic::push_history(waypoints, 6, 5);
  EXPECT_EQ(waypoints, (Cells{6, 1, 2, 3, 4})) << "the waypoints' cap of 5";
}

TEST(SavedCellPointTest, ACellOutsideTheFloorComparedUnsignedIsTheInvalidPoint) {
  battle_test::GridSizeGuard guard;
  velkor::battle::set_grid_size(10, 8);
  struct Case {
    std::int64_t cell;  // as saved, before the conversion to an unsigned cell
    velkor::battle::grid_point_t point;
  };
  const velkor::battle::grid_point_t invalid = velkor::battle::kInvalidPoint;
  // With 10 by 8 cells a cell is z * 10 + x, so 13 is (3, 1), 79 is the last cell and 80 the first
  // outside. Cast to unsigned, -1 becomes 4294967295 and fails the same upper bound; a signed
  // comparison would let -80 through with z = -8.
  for (const Case& c : {Case{0, {0, 0}}, Case{13, {3, 1}}, Case{79, {9, 7}}, Case{80, invalid},
                        Case{0x7FFFFFFF, invalid}, Case{-1, invalid}, Case{-80, invalid},
                        Case{INT32_MIN, invalid}}) {
    SCOPED_TRACE(c.cell);
    const velkor::battle::grid_point_t point = logic::cell_point(static_cast<logic::cell_t>(c.cell));
    EXPECT_EQ(point.x, c.point.x);
    EXPECT_EQ(point.z, c.point.z);
  }
}

class ControllersTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    auto enemy = battle_test::UnitInfo(kEnemyRace);
    enemy.kind = 1;
    Write<velkor::info::unitinf_t>("btUnit", {enemy});
    Write<velkor::info::passiveinf_t>(
        "btPassive",
        {game_tables::Passive(kOwner, 27), game_tables::Passive(kOwner, 87, 0), Second(130, 0x22000002),
         game_tables::Passive(kOwner, 140, 0x22000001), game_tables::Passive(kOwner, 141, 0x22000003),
         game_tables::Passive(kOwner, 5, 0x22000001)});
    saved_memory_ = {velkor::data::reserves().fourth_value, velkor::data::reserves().fifth_value};
  }
  void TearDown() override {
    velkor::data::reserves().fourth_value = saved_memory_[0];
    velkor::data::reserves().fifth_value = saved_memory_[1];
    BattleSystemTest::TearDown();
  }

  // A passive record of a kind whose referenced id is its second value.
  static velkor::info::passiveinf_t Second(std::int32_t kind, std::int32_t id) {
    velkor::info::passiveinf_t record = game_tables::Passive(kOwner, kind, 0);
    std::memcpy(record.unknown_20, &id, sizeof id);
    return record;
  }

  std::shared_ptr<battle_test::TestUnit> Npc(std::int32_t type, std::uint32_t seed0, std::uint32_t seed1) {
    info_ = battle_test::UnitInfo(0x21000001);
    unit::object_args_t args;
    args.serial = unit::take_serial(counter_);
    args.info = &info_;
    args.type = type;
    args.seed0 = seed0;
    args.seed1 = seed1;
    return std::make_shared<battle_test::TestUnit>(args);
  }

  // The cast assigns only the object_args_t part of the enemy's arguments and leaves the rest at
  // their defaults. A unit of another type gives a null pointer, hence the check at the caller.
  std::shared_ptr<unit::enemy_unit_t> Enemy(velkor::battle::system_t& system) {
    unit::enemy_args_t args;
    static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
        &system, counter_, velkor::info::find_unitinf(kEnemyRace), {1, 1}, 2, system.seeds, 0x100, nullptr);
    return std::dynamic_pointer_cast<unit::enemy_unit_t>(velkor::battle::make_enemy_unit(args));
  }

  velkor::info::unitinf_t info_{};
  std::int32_t counter_ = 1;
  std::array<std::int32_t, 2> saved_memory_{};
};

// seed0 is the low half and seed1 the high half, so the pair makes 0x0123456789ABCDEF. The
// position in the list is the number of steps: move_rng starts at the seed itself and
// controller_rng four steps on.
TEST_F(ControllersTest, TheFiveStreamsOfAUnitAreItsSeedAdvancedZeroToFourSteps) {
  auto npc = Npc(0x100, 0x89ABCDEFu, 0x01234567u);
  const logic::generator_t seed(0x0123456789ABCDEFull);
  logic::ai_t& ai = *npc->get_ai();
  logic::generator_t* streams[] = {&ai.move_rng, &ai.spare_rng, &ai.skill_rng, &ai.search_rng,
                                   &logic::controller_rng(*npc)};
  for (int steps = 0; steps < 5; ++steps) {
    logic::generator_t expected = seed;
    expected.discard(static_cast<std::uint64_t>(steps));
    EXPECT_EQ(streams[steps]->state(), expected.state()) << steps;
  }
  EXPECT_EQ(ai.targeted_turn, 0xFFFFFFFEu);
  EXPECT_EQ(ai.side_step.passive_kind, 157);
  EXPECT_EQ(ai.side_step.param, 1);
  EXPECT_EQ(ai.back_step.passive_kind, 158);
  EXPECT_TRUE(ai.back_step.dirty && ai.back_step.data == nullptr);
}

TEST_F(ControllersTest, CompanionsStampOneBelowThePositionMemoryCounters) {
  // A stamp one below the counter cannot equal its current value: 7 gives 6, and 0 gives -1 with
  // no special case at zero. The unit of type 0x100 starts at 0 whatever the counters hold.
  velkor::data::reserves().fourth_value = 7;
  velkor::data::reserves().fifth_value = 0;
  auto companion_unit = Npc(0x02, 1, 2);
  const logic::ai_t& companion = *companion_unit->get_ai();
  EXPECT_EQ(companion.reaction_stamp, 6);
  EXPECT_EQ(companion.reaction_stamp_alt, -1);
  auto other_unit = Npc(0x100, 1, 2);
  const logic::ai_t& other = *other_unit->get_ai();
  EXPECT_EQ(other.reaction_stamp, 0);
  EXPECT_EQ(other.reaction_stamp_alt, 0);

  velkor::data::reserves().clear_position_memory();
  EXPECT_EQ(velkor::data::reserves().fourth_value, 8);
  EXPECT_EQ(velkor::data::reserves().fifth_value, 1);
}

TEST_F(ControllersTest, ResetClearsThePerTurnFlagsOnly) {
  auto npc = Npc(0x100, 1, 2);
  logic::ai_t& ai = *npc->get_ai();
  ai.moved = ai.acted = ai.idle = ai.waited = ai.halted = ai.skip_action = true;
  ai.alerted = ai.marked = ai.interrupted = ai.started = true;
  // The call goes through the log_t base and still has to clear fields of ai_t, so the override
  // must be the one that runs.
  logic::log_t& controller = npc->get_controller();
  controller.reset();
  EXPECT_FALSE(ai.moved || ai.acted || ai.idle || ai.waited || ai.halted || ai.skip_action);
  EXPECT_TRUE(ai.alerted && ai.marked && ai.interrupted && ai.started);
}

TEST_F(ControllersTest, ReverseLogTurnsHistoryAndWaypointsIntoWhatWasNotVisited) {
  velkor::battle::system_t& system = StartBattle();
  LoadFloor({
      "1111.",
      "1111.",
      "#.###",
  });
  auto npc = Npc(0x100, 1, 2);
  logic::ai_t& ai = *npc->get_ai();
  ai.history = {1, 5};
  ai.waypoints = {9};
  ai.goal_cell = 3;
  // From (0, 0) the neighbours on the floor are 1, 6 and 5; the other five lie off the grid and
  // count as -1. Removing the visited 1 and 5 leaves 6 and five -1 entries. The waypoints come
  // from the '.' cells 4, 9 and 11 of this five-wide floor, and without the visited 9 only 4 and
  // 11 remain.
  ai.reverse_log(system, {0, 0});
  EXPECT_EQ(ai.history, (Cells{kNone, kNone, 6, kNone, kNone, kNone})) << "off-grid neighbours are -1";
  EXPECT_EQ(ai.waypoints, (Cells{4, 11}));
  EXPECT_EQ(ai.goal_cell, kNone);

  ai.history = {kNone};
  ai.reverse_log(system, {0, 0});
  EXPECT_EQ(ai.history, (Cells{1, 6, 5})) << "a -1 in the history keeps the off-grid cells out";
}

TEST_F(ControllersTest, UnitOperationsReadTheirControllers) {
  auto npc = Npc(0x100, 1, 2);
  npc->get_ai()->waypoints = {8, 3};
  EXPECT_EQ(npc->get_waypoints(), (std::vector<logic::cell_t>{8, 3}));

  npc->get_pc()->alternate_turn = true;
  EXPECT_FALSE(npc->alternate_turn_query()) << "cleared without passive 27";
  npc->AddPassivesOf(kOwner);
  // Set again because the query above cleared it; with passive 27 present the query leaves the
  // flag as it is.
  npc->get_pc()->alternate_turn = true;
  EXPECT_TRUE(npc->alternate_turn_query());
  EXPECT_TRUE(npc->get_pc()->alternate_turn);
}

TEST_F(ControllersTest, OncePassivesAreFilteredByTheListAndTheNpcsMemory) {
  auto npc = Npc(0x100, 1, 2);
  const std::vector<const velkor::info::passiveinf_t*> all = [] {
    std::vector<const velkor::info::passiveinf_t*> records;
    for (const velkor::info::passiveinf_t& record : velkor::info::equal_range_passiveinf(kOwner))
      records.push_back(&record);
    return records;
  }();
  const auto kinds = [](const std::vector<const velkor::info::passiveinf_t*>& records) {
    std::vector<std::int32_t> out;
    for (const auto* record : records) out.push_back(record->kind);
    return out;
  };
  const std::vector<std::int32_t> ids{0x22000001, 0x22000002};

  // The filter erases from the list it is given, so each case starts from a fresh copy. With the
  // flag false the ids alone decide: 130 and 140 refer to listed ids and go, while 141 refers to
  // 0x22000003 and stays.
  auto passives = all;
  logic::filter_once_passives(*npc, passives, ids, false);
  EXPECT_EQ(kinds(passives), (std::vector<std::int32_t>{27, 87, 141, 5})) << "kind 5 refers to nothing";

  passives = all;
  // With the flag true an id must be both listed and already used, so only 130 goes. The call also
  // sets once_only_tracked, without which the used skills would not be saved.
  npc->get_ai()->used_once_skills = {0x22000002};
  logic::filter_once_passives(*npc, passives, ids, true);
  EXPECT_EQ(kinds(passives), (std::vector<std::int32_t>{27, 87, 140, 141, 5})) << "only ids also used";
  EXPECT_TRUE(npc->get_ai()->once_only_tracked);

  passives = all;
  logic::filter_once_passives(*npc, passives, {}, false);
  EXPECT_EQ(passives.size(), all.size());
}

TEST_F(ControllersTest, AlertReachesEveryEnemyAndReseedMovesEachStreamByItsCount) {
  velkor::battle::system_t& system = StartBattle();
  auto enemy = Enemy(system);
  ASSERT_NE(enemy, nullptr);
  auto other = Npc(0x100, 1, 2);
  system.units[enemy->serial] = enemy;
  system.units[other->serial] = other;
  logic::alert_all_enemies(system);
  EXPECT_TRUE(enemy->get_ai()->alerted);
  EXPECT_FALSE(other->get_ai()->alerted) << "not an enemy";
  system.units.erase(enemy->serial);
  system.units.erase(other->serial);

  const logic::generator_t seed = enemy->generator();
  logic::ai_t& ai = *enemy->get_ai();
  ai.attack_rng = std::make_unique<logic::generator_t>(0x99);
  const std::vector<std::uint64_t> before{seed.state(),          ai.move_rng.state(),
                                          ai.spare_rng.state(),  ai.skill_rng.state(),
                                          ai.search_rng.state(), ai.attack_rng->state()};
  enemy->reseed();
  EXPECT_EQ(enemy->generator().state(), seed.state()) << "without the reseed flag nothing moves";

  platform::clock::ManualSource clock;
  const platform::clock::ScopedSource scoped(&clock);
  clock.set_milliseconds(55 * 20);
  const std::uint32_t saved_counter = unit::reseed_counter();
  // The counter is global, so it is pinned to 3 for the expected counts and put back right after
  // the call.
  unit::reseed_counter() = 3;
  enemy->seed_flags |= unit::has_seeds_t::kReseedFlag;
  enemy->reseed();
  unit::reseed_counter() = saved_counter;
  const std::vector<std::uint64_t> after{enemy->generator().state(), ai.move_rng.state(),
                                         ai.spare_rng.state(),       ai.skill_rng.state(),
                                         ai.search_rng.state(),      ai.attack_rng->state()};
  // 55 milliseconds make one unit, so the clock contributes 20 and the counter 3. The six streams
  // move (23 + i) % 13 steps: 10, 11, 12, 0, 1 and 2, so skill_rng stays where it was.
  for (std::size_t i = 0; i < before.size(); ++i) {
    logic::generator_t expected(before[i]);
    expected.discard((3 + i + 20) % 13);
    EXPECT_EQ(after[i], expected.state()) << "stream " << i;
  }
}

}  // namespace
