#pragma once
// Which kind of dungeon the current floor belongs to and its maze rank: set by the floor set-up
// and by loading a save, read by the drop tables, the scripts and the save writer.
#include <cstdint>

namespace velkor::battle {

enum game_mode_t : int32_t { normal = 0, kaerazu = 1, rouge = 2, kodoku = 3 };

struct game_mode_state_t {
  int32_t mode = 0;
  int32_t maze_rank = 0;       // 0 on a normal floor, 1 to 3 inside a special dungeon
  int32_t effective_rank = 0;  // the maze rank, lowered by 2 while the floor flag is set
  int32_t maze_value = 0;
  bool floor_flag = false;
  bool written = false;        // set whenever the state is written
};

// The process-wide state, zero at start. Main thread only.
game_mode_state_t& game_mode_state();

// Stores mode; the maze rank becomes 3 above 3, else max(rank, 1 when mode is not 0).
void set_game_mode_state(int32_t mode, int32_t rank, int32_t maze_value, bool floor_flag);

// Back to the new-game state: everything zero, the written marker set.
void reset_game_mode_state();

}  // namespace velkor::battle
