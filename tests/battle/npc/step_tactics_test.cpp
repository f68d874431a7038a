// The step tactics: their data built from the passives, the once-per-turn chance roll on the
// shared streams with its seed from the script integers, and the choice of the unit to step from.
#include "battle/npc/step_tactics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "data/sections/game_variables.h"
#include "data/sections/generator_registry.h"
#include "tests/battle/npc/npc_steps_fixture.h"

namespace step_tactics_test {

using namespace velkor::battle;
using npc_steps_test::kEnemy;
using npc_steps_test::kPlayerSide;
using velkor::info::skillinf_t;

constexpr std::int32_t kAttack = 0x10000710;
constexpr std::int32_t kRange = 0x22000710;

// Rooms 1 and 2 joined by the corridor cell (4, 1).
const std::vector<std::string> kTwoRooms = {"1111#2222", "1111.2222", "1111#2222"};

class StepTacticsTest : public npc_steps_test::NpcStepsTest {
 protected:
  static velkor::Xorshift::xorshift_t<64>& Stream(std::int32_t param) {
    return velkor::data::find_or_create_generator({-1, param}, npc::step_stream_seed(param));
  }
  // An enemy holding the side step with the chance, its data built.
  std::shared_ptr<battle_test::TestUnit> SideStepper(grid_point_t cell, float chance) {
    auto enemy = Unit(cell, kEnemy);
    Give(*enemy, 157, 0, chance);
    enemy->get_ai()->side_step.refresh(*enemy);
    return enemy;
  }
};

TEST_F(StepTacticsTest, TheStreamSeedComesFromScriptIntegersEightToEleven) {
  struct case_t {
    std::vector<std::pair<std::uint32_t, std::int32_t>> ints;
    std::int32_t param;
    std::uint64_t seed;
  } cases[] = {
      // Both words 0: the fixed replacement.
      {{{8, -1}, {9, -1}, {10, 0}, {11, 0}}, 0, 0x0139408DCBBF7A44ull},
      // Without the variables both words are NOT 0 XOR param.
      {{}, 0, 0xFFFFFFFFFFFFFFFFull},
      {{}, 1, 0xFFFFFFFEFFFFFFFEull},
      // Variable 8 goes into the high word, 9 into the low one.
      {{{8, 0x10}}, 0, 0xFFFFFFEFFFFFFFFFull},
      {{{9, 0x10}}, 0, 0xFFFFFFFFFFFFFFEFull},
      {{{10, 0x0F}, {11, 0x0F0}}, 1, 0xFFFFFFF1FFFFFF0Eull},
  };
  for (const case_t& c : cases) {
    for (std::uint32_t n = 8; n <= 11; ++n) velkor::data::set_ivalue(n, 0);
    SetInts(c.ints);
    EXPECT_EQ(npc::step_stream_seed(c.param), c.seed) << c.param << " " << c.ints.size();
  }
}

TEST_F(StepTacticsTest, TheDataTakesTheLargestChanceAndTheSortedBlockingConditions) {
  Floor(kTwoRooms);
  auto enemy = Unit({1, 1}, kEnemy);
  Give(*enemy, 157, 0, 0.2f);
  Give(*enemy, 157, 0, 0.5f);
  Give(*enemy, 158, 0x24000009, 0.25f);
  Give(*enemy, 158, 0x24000002, 0.0f);
  Give(*enemy, 158, 0x24000009, 0.0f);
  Give(*enemy, 158, 0, 0.0f);
  logic::ai_t& ai = *enemy->get_ai();
  ai.side_step.refresh(*enemy);
  ai.back_step.refresh(*enemy);
  ASSERT_NE(ai.side_step.data, nullptr);
  EXPECT_FLOAT_EQ(ai.side_step.data->rate, 0.5);
  EXPECT_FALSE(ai.side_step.dirty);
  auto* back = dynamic_cast<npc::back_step_data_t*>(ai.back_step.data.get());
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->rate, 0.25);
  EXPECT_EQ(back->blocking_conditions, (std::vector<std::int32_t>{0x24000002, 0x24000009}));

  // Without the passive the tactic keeps no data and is never refreshed again.
  auto plain = Unit({2, 2}, kEnemy);
  plain->get_ai()->side_step.refresh(*plain);
  EXPECT_EQ(plain->get_ai()->side_step.data, nullptr);
  EXPECT_FALSE(plain->get_ai()->side_step.dirty);
}

TEST_F(StepTacticsTest, ASideStepOutsideTheTargetsRoomDoesNotTouchTheStream) {
  struct case_t {
    grid_point_t enemy;
    grid_point_t target;
    bool evaluated;
  } cases[] = {
      {{3, 1}, {5, 1}, false},  // the target in the other room
      {{4, 1}, {3, 1}, false},  // the unit in the corridor
      {{2, 1}, {3, 1}, true},   // same room, next to it
  };
  for (const case_t& c : cases) {
    Floor(kTwoRooms);
    auto enemy = SideStepper(c.enemy, 0.5f);
    auto target = Unit(c.target, kPlayerSide);
    const std::uint64_t seed = npc::step_stream_seed(1);
    enemy->get_ai()->side_step.data->try_step(1, *enemy, *target);
    velkor::Xorshift::xorshift_t<64> replica(seed);
    const bool rolled = replica.test_probability(0.5);
    const std::uint64_t expected = c.evaluated ? replica.state() : seed;
    EXPECT_EQ(Stream(1).state(), expected) << c.enemy.x;
    EXPECT_EQ(enemy->get_ai()->side_step.take_chosen() == target, c.evaluated && rolled) << c.enemy.x;
  }
}

TEST_F(StepTacticsTest, ARollWithoutACandidateGivesTheStreamBackAndATurnEvaluatesOnce) {
  Floor(kTwoRooms);
  auto enemy = SideStepper({0, 0}, 0.9999f);
  auto far = Unit({3, 2}, kPlayerSide);
  auto near = Unit({1, 1}, kPlayerSide);
  logic::bs_step_t::data_t& data = *enemy->get_ai()->side_step.data;
  velkor::Xorshift::xorshift_t<64> replica(npc::step_stream_seed(1));
  ASSERT_TRUE(replica.test_probability(0.9999));

  data.try_step(1, *enemy, *far);
  EXPECT_EQ(Stream(1).state(), npc::step_stream_seed(1));
  EXPECT_EQ(data.turn_stamp, static_cast<std::int32_t>(system_->turn.turn_count));
  EXPECT_TRUE(data.chosen.expired());

  // The same world turn: the result stands even against a target next to the unit.
  data.try_step(1, *enemy, *near);
  EXPECT_TRUE(data.chosen.expired());
  EXPECT_EQ(Stream(1).state(), npc::step_stream_seed(1));

  ++system_->turn.turn_count;
  data.try_step(1, *enemy, *near);
  EXPECT_EQ(data.chosen.lock(), near);
  EXPECT_TRUE(data.chosen_now);
  EXPECT_EQ(Stream(1).state(), replica.state());
}

TEST_F(StepTacticsTest, AWalkChoosesTheTouchingUnitOfTheLowestRank) {
  Floor(kTwoRooms);
  auto enemy = SideStepper({1, 1}, 1.0f);
  auto far = Unit({3, 2}, kPlayerSide);
  auto later = Companion({2, 2}, 5);
  auto earlier = Companion({0, 0}, 2);
  Companion({3, 0}, 1);  // first in the walk, not next to the enemy
  logic::side_step_t& tactic = enemy->get_ai()->side_step;
  tactic.data->try_step(1, *enemy, *far);
  EXPECT_EQ(tactic.take_chosen(), earlier);
  EXPECT_EQ(tactic.take_chosen(), nullptr);
  EXPECT_EQ(Stream(1).state(), npc::step_stream_seed(1));  // a sure chance draws nothing
}

TEST_F(StepTacticsTest, AChoiceSurvivesOneReleaseAndAnOlderOneIsDropped) {
  Floor(kTwoRooms);
  auto enemy = SideStepper({1, 1}, 1.0f);
  auto foe = Unit({2, 1}, kPlayerSide);
  logic::side_step_t& tactic = enemy->get_ai()->side_step;
  tactic.data->try_step(1, *enemy, *foe);
  tactic.release_after_turn();
  EXPECT_FALSE(tactic.data->chosen_now);
  EXPECT_EQ(tactic.data->chosen.lock(), foe);
  tactic.release_after_turn();
  EXPECT_TRUE(tactic.data->chosen.expired());
  EXPECT_EQ(tactic.take_chosen(), nullptr);

  // A chosen unit that has gone is taken as none.
  ++system_->turn.turn_count;
  tactic.data->try_step(1, *enemy, *foe);
  system_->units.erase(foe->serial);
  foe.reset();
  EXPECT_EQ(tactic.take_chosen(), nullptr);
  EXPECT_FALSE(tactic.data->chosen_now);
}

TEST_F(StepTacticsTest, ABackStepNeedsTheCellStraightBackAndNoStrikerAlongside) {
  skillinf_t attack = rules_test::Effect(kAttack, 2, 0, 0x20);
  attack.attack_id = kRange;
  enum class extra_t { none, blocker, striker, plain_guard };
  struct case_t {
    grid_point_t enemy;
    grid_point_t foe;
    extra_t extra;
    std::int32_t result;
  } cases[] = {
      {{2, 1}, {3, 1}, extra_t::none, 1},         // back to (1, 1)
      {{2, 1}, {3, 2}, extra_t::none, 1},         // back to (1, 0)
      {{2, 1}, {2, 2}, extra_t::none, 1},         // back to (2, 0)
      {{0, 1}, {1, 1}, extra_t::none, -1},        // back off the floor
      {{3, 1}, {2, 1}, extra_t::none, -1},        // back onto the doorway cell (4, 1)
      {{2, 1}, {3, 1}, extra_t::blocker, -1},     // (1, 1) taken
      {{2, 1}, {3, 3}, extra_t::none, -1},        // not touching
      {{2, 1}, {3, 1}, extra_t::striker, 0},      // the player's side strikes from beside the unit
      {{2, 1}, {3, 1}, extra_t::plain_guard, 1},  // one without an attack of its own does not count
  };
  for (const case_t& c : cases) {
    Floor(kTwoRooms, {attack});
    auto enemy = Unit(c.enemy, kEnemy);
    Walks(*enemy);
    auto foe = Unit(c.foe, kEnemy);
    if (c.extra == extra_t::blocker) Unit({1, 1}, kEnemy);
    if (c.extra == extra_t::striker || c.extra == extra_t::plain_guard) {
      auto guard = Unit({2, 0}, kPlayerSide);
      if (c.extra == extra_t::striker) Give(*guard, 94, kAttack);
    }
    auto data = npc::make_back_step_data(*enemy);
    ASSERT_TRUE(data->applies_to(*enemy, *foe));
    EXPECT_EQ(data->evaluate(*enemy, *foe), c.result) << c.enemy.x << "," << c.enemy.z << " " << c.foe.x
                                                      << "," << c.foe.z << " " << static_cast<int>(c.extra);
  }
}

}  // namespace step_tactics_test
