// The turn-limit stages of a floor: which stage fires at which floor turn, silently after a
// restore, never on a kind-2 floor, and a threshold of 0 that ends the scan.
#include <gtest/gtest.h>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "tests/battle/battle_system_fixture.h"

namespace {

using velkor::battle::system_t;
using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

// Runs the turn-limit check on a battle whose stage thresholds come from the configuration. A test
// calls Start, sets the player's turn count by hand and calls check_floor_warnings, then reads the
// stage reached, which is -1 before any has fired. The check keeps its progress in the battle, so
// calls within one test build on each other.
class FloorWarningsTest : public battle_test::BattleSystemTest {
 protected:
  // Config 53 holds the number of stages and every third entry from 54 a threshold: {30, 60, 90}
  // gives 53 = 3, 54 = 30, 57 = 60 and 60 = 90. It is written before the battle starts.
  void Start(const std::vector<std::int32_t>& thresholds) {
    std::map<int32_t, game_tables::ConfigValue> config{{53, static_cast<std::int32_t>(thresholds.size())}};
    for (std::size_t i = 0; i < thresholds.size(); ++i) config[54 + 3 * static_cast<std::int32_t>(i)] = thresholds[i];
    WriteConfig(config);
    system_ = &StartBattle();
  }
  system_t* system_ = nullptr;
};

// A stage fires on reaching its threshold, so 29 gives none and 30 gives stage 0. In between the
// stage holds.
TEST_F(FloorWarningsTest, StagesFireAtTheirThresholdsAndTheLastIsFinal) {
  Start({30, 60, 90});
  const struct {
    std::uint32_t turns;
    std::int32_t stage;  // warning_stage after the check
    bool final;
  } steps[] = {{1, -1, false}, {29, -1, false}, {30, 0, false}, {45, 0, false}, {59, 0, false},
               {60, 1, false}, {75, 1, false}, {90, 2, true},  {200, 2, true}};
  for (const auto& step : steps) {
    system_->turn.player_turns = step.turns;
    system_->check_floor_warnings(false);
    EXPECT_EQ(system_->warning_stage, step.stage) << step.turns;
    EXPECT_EQ(system_->warning_final, step.final) << step.turns;
    // The turn count is noted on every check, whether or not a stage fires.
    EXPECT_EQ(system_->controller_state.seen_player_turns, step.turns);
  }
  // Still 90 after the check at turn 200, as nothing fired there.
  EXPECT_EQ(system_->warned_turns, 90);
}

TEST_F(FloorWarningsTest, ASilentCheckAfterARestoreSkipsTheLowerStages) {
  Start({30, 60, 90});
  system_->turn.player_turns = 75;
  system_->check_floor_warnings(true);
  EXPECT_EQ(system_->warning_stage, 1);
  // The turn of the check is kept, not the threshold of 60 that was passed.
  EXPECT_EQ(system_->warned_turns, 75);
  system_->turn.player_turns = 89;
  system_->check_floor_warnings(false);
  EXPECT_EQ(system_->warning_stage, 1);
  system_->turn.player_turns = 90;
  system_->check_floor_warnings(false);
  EXPECT_EQ(system_->warning_stage, 2);
  EXPECT_TRUE(system_->warning_final);
}

// The scan runs from the highest stage down. At turn 40 with {30, 0, 90}, stage 2 is not reached
// and the 0 of stage 1 stops the scan, so the 30 of stage 0 is never looked at. The last case
// shows that 40 turns are otherwise enough.
TEST_F(FloorWarningsTest, NothingFiresWithoutStagesOnAKindTwoFloorOrBelowAZeroThreshold) {
  const struct {
    std::vector<std::int32_t> thresholds;
    std::uint32_t kind;
    std::int32_t stage;
  } cases[] = {
      {{}, 0, -1},
      {{30, 60, 90}, 2, -1},
      {{30, 0, 90}, 0, -1},   // stage 1's threshold 0 ends the scan before stage 0
      {{30, -5, 90}, 0, -1},  // a negative threshold counts as 0
      {{30, 60, 90}, 1, 0},
  };
  for (const auto& c : cases) {
    Start(c.thresholds);
    // Must follow Start, which begins a new battle for each case. Kind 2 becomes 0x00020000.
    system_->floor_state->mode_word = c.kind << 16;
    for (std::uint32_t turns : {40u, 41u}) {
      system_->turn.player_turns = turns;
      system_->check_floor_warnings(false);
    }
    EXPECT_EQ(system_->warning_stage, c.stage) << c.thresholds.size() << " kind " << c.kind;
    EndBattle();
  }
}

TEST_F(FloorWarningsTest, TheStageQueuesItsLogLineUnlessSilent) {
  Start({30, 60, 90});
  auto& view = static_cast<recording_view_t&>(*system_->view);
  system_->turn.player_turns = 30;
  system_->check_floor_warnings(false);
  system_->turn.player_turns = 75;
  // Clears the turns left by the first check, so the silent one starts without them.
  system_->next_warning_turns = 0;
  system_->warned_turns = 0;
  system_->check_floor_warnings(true);
  std::vector<std::string> operations;
  std::vector<double> stages;
  for (const played_command_t& command : view.play_log) {
    operations.push_back(command.operation);
    if (command.operation == "show_floor_warning") stages.insert(stages.end(), command.numbers.begin(), command.numbers.end());
  }
  // Only the first check adds a log line; the silent one still shows its stage.
  EXPECT_EQ(operations, (std::vector<std::string>{"log", "show_floor_warning", "show_floor_warning"}));
  EXPECT_EQ(stages, (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
}

}  // namespace
