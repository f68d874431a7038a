// The use runs around the skill execution: the position memory each entry clears, the scope a
// player's self-targeting use holds, the moved-unit follow-up and the result of a run.
#include "battle/turn/use_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/logic/actions/action_order.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/context/use_flags.h"
#include "battle_records/range_table.h"
#include "battle/turn/turn_wiring.h"
#include "battle/unit/object.h"
#include "data/sections/reserves.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle_records/range_writer.h"
#include "vlib/random/xorshift.h"

namespace use_runs_test {

using namespace velkor::battle;
using velkor::info::skillinf_t;

// The tests run skill uses on a small battle and read the effects from the global reserves, the
// run hooks and the player's own fields. Begin has to come first in each test: it writes the
// records, starts the system, seeds the streams and adds the player. Reserves and hooks are
// global, so the fixture puts them aside before a test and returns them afterwards. The later
// tests compare the target wrappers with a direct call of the resolution that spells out each
// argument.
constexpr std::int32_t kSkill = 0x10000800;

class UseRunsTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    // The reserves are moved into a separate object rather than copied, which leaves the global
    // one in a moved-from state; the assignment of a fresh value below gives each test known
    // contents.
    saved_reserves_ = velkor::data::make_reserves();
    *saved_reserves_ = std::move(velkor::data::reserves());
    velkor::data::reserves() = velkor::data::reserves_t{};
    saved_hooks_ = logic::use_run_hooks();
  }
  // Undoes the set-up before the base class takes the battle down. The range table is dropped here
  // for every test, so the ones that install it need no clean-up of their own.
  void TearDown() override {
    logic::drop_range_table();
    // The tests install lambdas that capture their locals by reference. Left in place, these would
    // be called after the locals are gone.
    logic::use_run_hooks() = saved_hooks_;
    velkor::data::reserves() = std::move(*saved_reserves_);
    rules_test::RulesTest::TearDown();
  }
  // Prepares a battle with the given skill records. They are written before the start, and the
  // streams are seeded with a constant so that a run repeats exactly. The player covers the single
  // cell (2, 2), since the right and lower edges of an area are exclusive.
  std::shared_ptr<unit::player_unit_t> Begin(const std::vector<skillinf_t>& records) {
    Write<skillinf_t>("btSkill", records);
    Start();
    SeedStreams(0x1020304u);
    auto player = AddPlayer(0x21000100, {2, 2}, 30.0);
    player->area = {2, 2, 3, 3};
    return player;
  }
  // The two values are read as a pair, so one comparison shows whether both advanced by the same
  // step.
  static std::pair<std::int32_t, std::int32_t> Counters() {
    return {velkor::data::reserves().fourth_value, velkor::data::reserves().fifth_value};
  }

  std::unique_ptr<velkor::data::reserves_t> saved_reserves_;
  logic::use_run_hooks_t saved_hooks_;
};

TEST_F(UseRunsTest, EachPlayerEntryForgetsThePositionMemoryAndAdvancesBothCounters) {
  const skillinf_t skill = rules_test::Effect(kSkill, 0);
  auto player = Begin({skill});
  // Fills the three things that a clearing must empty: the remembered position with its flag, the
  // pair map and the player's values. It runs before each entry, because the entry before may have
  // cleared them.
  auto remember = [&] {
    velkor::data::reserves().remember_position(5, 2);
    velkor::data::reserves().pair_map[0x21000100] = {7, 1};
    player->values = {1, 2};
  };
  struct entry_t {
    const char* name;
    std::function<void()> run;
    bool forgets;
  };
  act::orders_t orders;
  logic::use_context_t context(&skill, 0, {}, 0);
  // The first three entries clear the memory once each. The bare run does not, so whoever calls
  // run_skill_use directly keeps the memory as it was; the clearing belongs to the entries around
  // it.
  const std::vector<entry_t> entries = {
      {"clear", [&] { logic::clear_position_memory(*current_system()); }, true},
      {"player use", [&] { logic::run_player_use(orders, *player, context, 0, false); }, true},
      {"record", [&] { logic::use_skill_record(orders, *player, 0, 0, &skill, 1); }, true},
      {"run alone", [&] { logic::run_skill_use(orders, *player, context, nullptr, 0, false); }, false},
  };
  for (const entry_t& entry : entries) {
    remember();
    // Read after the filling, so only what the entry itself does is counted.
    const std::pair<std::int32_t, std::int32_t> before = Counters();
    entry.run();
    // The step is compared exactly: an entry that cleared twice on its way would advance the
    // counters by 2 and fail.
    const std::int32_t step = entry.forgets ? 1 : 0;
    EXPECT_EQ(Counters(), std::make_pair(before.first + step, before.second + step)) << entry.name;
    EXPECT_EQ(velkor::data::reserves().flag, !entry.forgets) << entry.name;
    EXPECT_EQ(velkor::data::reserves().pair_map.empty(), entry.forgets) << entry.name;
    EXPECT_EQ(player->values.empty(), entry.forgets) << entry.name;
  }
}

TEST_F(UseRunsTest, AFloorObjectsSkillIsThePlayersUseOfItsRecord) {
  const skillinf_t skill = rules_test::Effect(kSkill, 0);
  auto player = Begin({skill});
  LayTrap({4, 4}, 3);
  const auto objects = current_system()->lowers.collect_in_area({4, 4, 5, 5});
  ASSERT_EQ(objects.size(), 1u);
  // The pointer cast gives null for any other kind of floor object, which the assertion catches
  // before the object is used.
  auto* object = dynamic_cast<unit::ltrap_t*>(objects.front().get());
  ASSERT_NE(object, nullptr);
  const std::pair<std::int32_t, std::int32_t> before = Counters();
  // The counters advance once, just as for a use the player starts, although it is the trap's
  // skill that is applied.
  const floor_skill_result_t result = turn::apply_object_skill(*current_system(), *object, skill);
  EXPECT_EQ(Counters(), std::make_pair(before.first + 1, before.second + 1)) << "a player's entry";
  EXPECT_GE(result.value, 0);

  current_system()->units.erase(player->serial);
  // The test still holds the player, so the unit stays alive after the erase. Both the map entry
  // and the cache must go before the system counts as having no player.
  current_system()->player_cache.reset();
  const floor_skill_result_t none = turn::apply_object_skill(*current_system(), *object, skill);
  EXPECT_EQ(none.value, 0) << "no player, no use";
  EXPECT_TRUE(none.orders.empty());
}

TEST_F(UseRunsTest, ARunEndingElsewhereAnswersMinusOneWhateverTheExecution) {
  const skillinf_t skill = rules_test::Effect(kSkill, 0);
  auto player = Begin({skill});
  // Without a push the result follows the execution, 1 with a record and 0 without one. With a
  // push it is -1 in both cases, so the change of cell outranks the execution's result.
  struct case_t {
    bool with_record;
    bool moves;
    std::int32_t expected;
  } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, -1}, {false, true, -1}};
  for (const case_t& c : cases) {
    // The case before may have pushed the player to (3, 2), so each case puts it back on its
    // starting cell.
    player->area = {2, 2, 3, 3};
    std::int32_t watched = 0;
    // The hook works in two halves: the outer call comes before the use and returns a function
    // that the run calls afterwards. Each half adds one, so 2 means both ran exactly once.
    logic::use_run_hooks().watch_positions = [&](system_t&) -> logic::use_run_hooks_t::after_use_t {
      ++watched;
      return [&, moves = c.moves](act::orders_t&, const std::shared_ptr<act::action_t>&) {
        ++watched;
        // The push happens in the second half of the hook and still turns the result to -1, so the
        // end position is read only after that half has returned.
        if (moves) player->area = {3, 2, 4, 3};  // a push during the use
      };
    };
    logic::use_context_t context(c.with_record ? &skill : nullptr, 0, {}, 0);
    act::orders_t orders;
    EXPECT_EQ(logic::run_skill_use(orders, *player, context, nullptr, 0, false), c.expected)
        << c.with_record << c.moves;
    EXPECT_EQ(context.immediate_use, 1) << "the context is marked executed";
    EXPECT_EQ(watched, 2) << "the snapshot is taken and handed on";
  }
}

TEST_F(UseRunsTest, OnlyAPlayersSelfTargetingUseHoldsTheCommandScope) {
  // The two records differ in the bit 0x10 that the first one carries; that bit decides whether a
  // player's use takes the scope.
  skillinf_t self = rules_test::Effect(kSkill, 0, 0, 0x10);
  skillinf_t other = rules_test::Effect(kSkill + 1, 0);
  auto player = Begin({self, other});
  auto npc = Place({4, 1}, 0x0100);
  std::int32_t acquired = 0;
  std::weak_ptr<void> held;
  logic::use_run_hooks().acquire_command_scope = [&] {
    ++acquired;
    auto scope = std::make_shared<int>(3);
    held = scope;
    return std::shared_ptr<void>(scope);
  };
  struct case_t {
    unit::unit_t* user;
    const skillinf_t* record;
    std::int32_t acquired;
  } cases[] = {{player.get(), &self, 1},
               {player.get(), &other, 0},
               {npc.get(), &self, 0},
               {player.get(), nullptr, 0}};
  for (const case_t& c : cases) {
    acquired = 0;
    logic::use_context_t context(c.record, 0, {}, 0);
    act::orders_t orders;
    logic::run_skill_use(orders, *c.user, context, nullptr, 0, false);
    EXPECT_EQ(acquired, c.acquired);
    EXPECT_TRUE(held.expired()) << "released at the end of the run";
  }
}

// ---- target wrappers

constexpr std::int32_t kRange = 0x22000100;
using Generator = velkor::Xorshift::xorshift_t<64>;

// Adds a range and a reference resolution to the fixture above. Each wrapper call is compared with
// Direct, where the flags and the generator state that the wrapper fills in by itself are visible.
class UseTargetsTest : public UseRunsTest {
 protected:
  // The player at (2, 2) of the open floor, with a range of eight cells around it.
  std::shared_ptr<unit::player_unit_t> BeginWithRange() {
    // No skill records are needed, as the tests pass their heads to the wrappers directly.
    auto player = Begin({});
    battle_test::RangeWriter()
        .entry(kRange, 1, 0, {{1, 0, 2, 0, 3, 0, -1, 0, -2, 0, 0, 1, 0, -1, 1, 1}})
        .install();
    return player;
  }
  // Builds a head that uses the range above. The default flags 0x30 leave bit 0x40 clear; cases
  // that need it pass 0x70. An area id of 0 stands for the default area.
  static skillinf_t Head(std::int32_t area_id, std::uint8_t flags_84 = 0x30) {
    skillinf_t record = rules_test::Effect(kSkill, 1, 0, flags_84);
    record.attack_id = kRange;
    record.area_id = area_id;
    record.flags_80 = 0x04;
    return record;
  }
  // The resolution the wrappers stand for, with every argument spelled out.
  static logic::skill_targets_t Direct(const skillinf_t& head, unit::unit_t& user, std::uint64_t state,
                                       bool forced, bool passive132, bool reach_only) {
    logic::area_selector_t selector;
    // An area id of 0 is replaced here, before the call, so the resolution itself receives
    // kAreaDefault.
    selector.area_id = head.area_id != 0 ? head.area_id : logic::kAreaDefault;
    // A fresh generator is made from the state on every call, so repeated calls with one state
    // make the same draws.
    selector.generator = Generator(state);
    logic::skill_targets_t targets;
    logic::compute_skill_targets(targets, head, logic::range_key_t{}, (head.flags_84 & 0x40) != 0, user,
                                 user.dir, forced, passive132, reach_only, selector);
    return targets;
  }
  static std::vector<grid_rect_t> Rects(const logic::skill_targets_t& targets) {
    std::vector<grid_rect_t> rects;
    for (const auto& target : targets.targets) rects.push_back(target.rect);
    return rects;
  }
  // The cells are compared in their order, not as a set. That matters for a random pick, which
  // shows only in which cell stands at the front.
  static void ExpectSame(const logic::skill_targets_t& got, const logic::skill_targets_t& expected,
                         const char* name) {
    EXPECT_EQ(got.cells, expected.cells) << name;
    EXPECT_EQ(Rects(got), Rects(expected)) << name;
  }
};

TEST_F(UseTargetsTest, ASkillsTargetsDrawFromACopyOfTheCallersGenerator) {
  auto player = BeginWithRange();
  const skillinf_t head = Head(logic::kAreaRandomCell);
  const Generator generator(12345);
  logic::skill_targets_t once;
  logic::skill_targets_t again;
  logic::resolve_skill_targets(once, head, generator, *player, player->dir, false, false);
  logic::resolve_skill_targets(again, head, generator, *player, player->dir, false, false);
  EXPECT_EQ(generator.state(), 12345u) << "the caller's generator is not advanced";
  ASSERT_EQ(once.targets.size(), 1u) << "one random cell, swapped to the front of the cells";
  ExpectSame(again, once, "the same generator picks the same cell");
  ExpectSame(once, Direct(head, *player, 12345, false, false, false), "the caller's state");

  bool other_pick = false;
  // With eight cells to pick from, one other state could well land on the same cell, so it is
  // enough that any of the six differs.
  for (std::uint64_t state : {1u, 2u, 3u, 4u, 5u, 6u}) {
    logic::skill_targets_t other;
    logic::resolve_skill_targets(other, head, Generator(state), *player, player->dir, false, false);
    other_pick = other_pick || other.cells != once.cells;
  }
  EXPECT_TRUE(other_pick) << "the pick follows the caller's generator";
}

TEST_F(UseTargetsTest, ASkillsFlagsAreHandedOnAndAnItemUseIsForced) {
  auto player = BeginWithRange();
  const skillinf_t head = Head(0);  // the default area: no unit in range, no draw
  logic::skill_targets_t plain;
  logic::resolve_skill_targets(plain, head, Generator(7), *player, player->dir, false, false);
  EXPECT_TRUE(plain.targets.empty()) << "not forced, nobody in range";
  logic::skill_targets_t forced;
  // Same head and generator state as before; only the first flag changes, and the result goes from
  // no target to one.
  logic::resolve_skill_targets(forced, head, Generator(7), *player, player->dir, true, false);
  ASSERT_EQ(forced.targets.size(), 1u) << "the first flag forces the aim entry";
  ExpectSame(forced, Direct(head, *player, 7, true, false, false), "forced skill");

  logic::skill_targets_t use;
  // The use wrapper takes neither a generator nor flags. It passes reach_only as true where the
  // skill wrapper passes false, yet on this default area with nobody in range both give the same
  // cells and targets.
  logic::resolve_use_targets(use, head, *player, player->dir);
  EXPECT_EQ(use.targets.size(), 1u) << "a use is always forced";
  ExpectSame(use, forced, "forced use");
}

TEST_F(UseTargetsTest, AUseDrawsFromTheFixedBattleGeneratorOfItsArea) {
  auto player = BeginWithRange();
  struct case_t {
    const char* name;
    std::int32_t area_id;
    std::uint8_t flags_84;
  } cases[] = {{"random cell", logic::kAreaRandomCell, 0x30},
               {"random unit cell", logic::kAreaRandomUnitCell, 0x30},
               {"object centre", logic::kRangeObjectCentre, 0x70},
               {"whole floor in sight", logic::kRangeWholeFloor, 0x70},
               {"default area", 0, 0x30}};
  for (const case_t& c : cases) {
    const skillinf_t head = Head(c.area_id, c.flags_84);
    logic::skill_targets_t use;
    logic::resolve_use_targets(use, head, *player, player->dir);
    // Read after the use and still at its start value, so the use drew from a copy and every case
    // begins with the same state.
    const std::uint64_t state = logic::battle_generator(logic::kRangeWholeFloor).state;
    EXPECT_EQ(state, logic::kBattleGeneratorStart);
    // The three flags spell out what a use implies: forced, not passive132, reach only.
    ExpectSame(use, Direct(head, *player, state, true, false, true), c.name);
  }
  // The random pick is the fixed start's, not some other generator's.
  const skillinf_t head = Head(logic::kAreaRandomCell);
  logic::skill_targets_t use;
  logic::resolve_use_targets(use, head, *player, player->dir);
  ASSERT_EQ(use.targets.size(), 1u);
  bool other_pick = false;
  // The comparison above would also hold if the state had no influence on the pick. At least one
  // of these six states must therefore choose another cell.
  for (std::uint64_t state : {0u, 1u, 2u, 3u, 4u, 5u})
    other_pick = other_pick || Direct(head, *player, state, true, false, true).cells != use.cells;
  EXPECT_TRUE(other_pick);
}

}  // namespace use_runs_test
