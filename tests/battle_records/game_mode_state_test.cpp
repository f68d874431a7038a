/*
 * Checks how the global game mode state derives its two ranks from the mode, the requested rank
 * and the floor flag, and that no battle is reported as running before a battle system exists.
 */
#include "battle_records/game_mode_state.h"

#include <gtest/gtest.h>

#include "battle_records/battle_presence.h"

namespace {

namespace battle = velkor::battle;

TEST(GameModeStateTest, RankFollowsModeAndCap) {
  struct Case {
    int mode, rank, maze_value;
    bool floor_flag;
    int maze_rank, effective_rank;
  };
  // The maze rank is held at 3 at most, and at 1 at least in modes other than 0. The floor flag
  // lowers the effective rank by 2, so 4 becomes 3 and then 1, but a maze rank of 0 stays 0.
  const Case cases[] = {
      {1, 0, 4, false, 1, 1},  {0, 7, 0, false, 3, 3}, {0, 0, 0, false, 0, 0}, {0, 2, 0, false, 2, 2},
      {3, 1, 0, true, 1, -1},  {0, 0, 0, true, 0, 0},  {2, -5, 0, false, 1, 1}, {0, 4, 0, true, 3, 1},
  };
  for (const Case& c : cases) {
    battle::reset_game_mode_state();
    // The reset sets written as well, so it is cleared here to show that set_game_mode_state sets
    // it.
    battle::game_mode_state().written = false;
    battle::set_game_mode_state(c.mode, c.rank, c.maze_value, c.floor_flag);
    const battle::game_mode_state_t& state = battle::game_mode_state();
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.maze_rank, c.maze_rank) << c.mode << " " << c.rank;
    EXPECT_EQ(state.effective_rank, c.effective_rank) << c.mode << " " << c.rank;
    EXPECT_EQ(state.maze_value, c.maze_value);
    EXPECT_EQ(state.floor_flag, c.floor_flag);
    EXPECT_TRUE(state.written);
  }
  battle::reset_game_mode_state();
  EXPECT_EQ(battle::game_mode_state().maze_rank, 0);
  EXPECT_TRUE(battle::game_mode_state().written);
}

TEST(BattlePresenceTest, NoBattleBeforeTheBattleSystemExists) { EXPECT_FALSE(battle::is_battle_running()); }

}  // namespace
