/*
 * Plays step, run-in-place and immediate-move orders on a recording view and checks what reached
 * it. The view keeps two records: `play_log` holds each command's numbers, while `played` holds
 * its unit and start time, so tests on order and timing read the second. Most tests hand their
 * orders to Play; the immediate move is executed directly on a node and then driven. The step
 * parity is shared state and is cleared around each test.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/actors/movement_orders.h"
#include "tests/battle/act/play_fixture.h"

namespace {

using act_test::played_t;
using velkor::battle::act::imm_move_t;
using velkor::battle::act::move_t;
using velkor::battle::act::orders_t;
using velkor::battle::act::step_parity;
using velkor::battle::act::still_t;
using velkor::Interface::played_command_t;

constexpr std::int32_t kPlayer = 0x20000001;
constexpr std::int32_t kEnemy = 0x20000002;

// The NaN duration means that none was given, so the step works out its own: 0.25 s when pacing,
// and 0.25 * 0.9999 otherwise while no pace is set.
std::shared_ptr<move_t> Step(std::int32_t unit, std::int32_t dir, bool pacing) {
  auto move = std::make_shared<move_t>();
  move->unit = unit;
  move->dest = {3, 4};
  move->dir = dir;
  move->duration = std::numeric_limits<double>::quiet_NaN();
  move->sets_pace = pacing ? 1 : 0;
  return move;
}

class MoveOrders : public act_test::PlayFixture {
 protected:
  // A parity left by an earlier pacing step would change the length of a step that does not pace,
  // by a factor of the square root of 2.
  void SetUp() override { step_parity() = 0; }
  void TearDown() override { step_parity() = 0; }

  // The recorded commands of one operation, with their numbers.
  std::vector<played_command_t> Logged(const std::string& operation) const {
    std::vector<played_command_t> out;
    for (const played_command_t& command : view.play_log)
      if (command.operation == operation) out.push_back(command);
    return out;
  }

  // The start time of the first noted command of a kind and unit; -1 when none.
  double StartOf(const std::string& command, std::int32_t unit) const {
    for (const played_t& played : view.played)
      if (played.command == command && played.unit == unit) return played.start;
    return -1.0;
  }
};

TEST_F(MoveOrders, AHeldRegardingStepObservesRegardsTurnsRunsThenReleasesItsHold) {
  auto move = Step(kPlayer, 3, true);
  move->hold = 1;
  move->regard = kPlayer;
  Play({move});
  std::vector<std::string> sequence;
  // Waits are left out because the test is about the order of the visible commands, not about how
  // the queues are spaced.
  for (const played_t& played : view.played)
    if (played.command != "wait_watch" && played.command != "wait_time") sequence.push_back(played.command);
  EXPECT_EQ(sequence, (std::vector<std::string>{"observe", "regard", "turn", "run", "release"}));
  const auto observed = Logged("observe");
  ASSERT_EQ(observed.size(), 1u);
  EXPECT_EQ(observed[0].numbers, std::vector<double>{1.0}) << "the hold lives while the step runs";
  const auto ran = Logged("run");
  ASSERT_EQ(ran.size(), 1u);
  // A run carries its destination in the first two numbers and its length in the third.
  EXPECT_EQ(ran[0].serial, kPlayer);
  EXPECT_EQ(ran[0].numbers[0], 3.0);
  EXPECT_EQ(ran[0].numbers[1], 4.0);
  EXPECT_DOUBLE_EQ(ran[0].numbers[2], 0.25);
  // Direction 3 is a diagonal and the step paces, so it leaves the parity at 1.
  EXPECT_EQ(step_parity(), 1);
}

TEST_F(MoveOrders, APlainStepOnlyTurnsAndRuns) {
  Play({Step(kEnemy, 2, false)});
  EXPECT_TRUE(Logged("observe").empty());
  EXPECT_TRUE(Logged("regard").empty());
  EXPECT_TRUE(Logged("release").empty());
  ASSERT_EQ(Logged("turn").size(), 1u);
  EXPECT_EQ(Logged("turn")[0].numbers[0], 2.0);
  ASSERT_EQ(Logged("run").size(), 1u);
  EXPECT_DOUBLE_EQ(Logged("run")[0].numbers[2], 0.25 * 0.9999);
}

// The enemy's step is listed between the player's two, so a single queue for all units would make
// it wait for the player's first.
TEST_F(MoveOrders, StepsOfDifferentUnitsStartTogetherAndAUnitsSecondStepWaitsForItsFirst) {
  auto second = Step(kPlayer, 4, true);
  Play({Step(kPlayer, 4, true), Step(kEnemy, 4, false), second});
  const auto turns = Only("turn");
  ASSERT_EQ(turns.size(), 3u);
  EXPECT_EQ(turns[0].unit, kPlayer);
  EXPECT_EQ(turns[1].unit, kEnemy);
  EXPECT_EQ(turns[0].start, turns[1].start) << "the enemy walks beside the player";
  EXPECT_EQ(turns[2].unit, kPlayer);
  const auto runs = Only("run");
  ASSERT_EQ(runs.size(), 3u);
  // The second turn is compared with the start of the first run, because the record holds start
  // times and no end times.
  EXPECT_GE(turns[2].start, runs[0].start) << "the player's second step follows its first";
}

// The order uses two queues: one turns the unit and starts the motion, the other waits out the
// run's length and then releases it.
TEST_F(MoveOrders, StillRunsInPlaceAfterItsTurnAndReleasesTheRunFromTheSecondQueue) {
  Play({std::make_shared<still_t>(kPlayer, 6)});
  std::vector<std::string> sequence;
  for (const played_t& played : view.played) sequence.push_back(played.command);
  const auto anime = Logged("anime");
  ASSERT_EQ(anime.size(), 1u);
  EXPECT_EQ(anime[0].serial, kPlayer);
  EXPECT_EQ(anime[0].numbers[0], 111.0) << "the run motion";
  ASSERT_EQ(Logged("turn").size(), 1u);
  EXPECT_EQ(Logged("turn")[0].numbers[0], 6.0);
  EXPECT_EQ(Only("wait_time").size(), 2u) << "0.275 s beside the run, and the run's length in the second queue";
  const auto releases = Only("release");
  ASSERT_EQ(releases.size(), 2u);
  // No motion length is set up here, so the run's length comes out as zero and its release falls
  // on the very start of the motion.
  EXPECT_EQ(releases[1].start, StartOf("anime", kPlayer)) << "no RUN2 motion: the run ends as it starts";
}

// A direction of -1 drops the turn but still plays the motion.
TEST_F(MoveOrders, StillWithoutADirectionKeepsItsFacing) {
  Play({std::make_shared<still_t>(kPlayer, -1)});
  EXPECT_TRUE(Logged("turn").empty());
  EXPECT_EQ(Logged("anime").size(), 1u);
}

TEST_F(MoveOrders, ImmediateMoveTurnsLocatesAndLetsDownWithoutHoldingTheUnitsChain) {
  imm_move_t move(kEnemy, {5, 6}, 3);
  EXPECT_EQ(move.subject, kEnemy);
  EXPECT_EQ(move.barrier, 1);
  EXPECT_EQ(move.queue, 1);
  auto start = view.wait_time(view.first_driver(), 0.5);
  // Getting back the node it was given means that whatever the caller hangs next does not wait for
  // the move's own commands.
  EXPECT_EQ(move.execute(&view, *start), start);
  Drive();
  std::vector<std::string> sequence;
  // Filtering by unit leaves out the half-second wait the move was hung from.
  for (const played_t& played : view.played)
    if (played.unit == kEnemy) sequence.push_back(played.command);
  EXPECT_EQ(sequence, (std::vector<std::string>{"turn", "locate", "subside"}));
  EXPECT_EQ(Logged("locate")[0].numbers, (std::vector<double>{5.0, 6.0}));
  // FLT_MAX widens to double exactly, so plain equality holds.
  EXPECT_EQ(Logged("subside")[0].numbers[0], static_cast<double>(FLT_MAX));
}

}  // namespace
