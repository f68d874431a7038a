/*
 * Holds one process-wide state object, which the setter and the reset both write through
 * game_mode_state().
 */
#include "battle_records/game_mode_state.h"

#include <algorithm>

namespace velkor::battle {

game_mode_state_t& game_mode_state() {
  static game_mode_state_t state;
  return state;
}

void set_game_mode_state(int32_t mode, int32_t rank, int32_t maze_value, bool floor_flag) {
  game_mode_state_t& state = game_mode_state();
  state.mode = mode;
  const int32_t rank_used = rank > 3 ? 3 : std::max(rank, mode != 0 ? 1 : 0);
  state.maze_rank = rank_used;
  state.effective_rank = rank_used;
  // Rank 3 becomes 1 and rank 1 becomes -1, so readers must expect a negative effective rank; rank
  // 0 stays 0.
  if (floor_flag && state.maze_rank != 0) state.effective_rank = state.maze_rank - 2;
  state.maze_value = maze_value;
  state.floor_flag = floor_flag;
  state.written = true;
}

void reset_game_mode_state() {
  game_mode_state() = game_mode_state_t{};
  game_mode_state().written = true;
}

}  // namespace velkor::battle
