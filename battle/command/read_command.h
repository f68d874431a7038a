#pragma once
// The player's command at the command wait (a step, standing still, the attack forward) and the
// facing between commands, read from the bindings, the key and stick directions and the mouse.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/command/command_actions.h"
#include "battle/main/main.h"
#include "device/input/input_direction.h"

namespace velkor::battle {

// The gates of steps by a held direction, shared by every battle: the direction copied this
// pass, and the clock times after which the first and the next step may start (0: not armed).
// `unanswered`: the direction held has not met an open gate yet; let go now, it was a tap, and a
// tap is one step.
struct drag_gate_t {
  input_info::direction_state_t gesture;
  double repeat_after = 0.0;
  double first_after = 0.0;
  bool active = false;
  bool unanswered = false;
};
drag_gate_t& drag_gate();
// The clock time after which holding the left button may step again (0: not armed).
double& hold_after();

// Takes the node's direction into the drag gate, arming the first step's gate, while `use` and
// the node waits for a command or is ready; a direction that ends disarms both gates, and when
// it ended before its first gate opened, it is valid once more as a tap that passes the gates.
class drag_context_t {
 public:
  drag_context_t(main_t& main, const inputter::state_t& state, bool use);
  bool valid = false;
  bool tap = false;
};

// The gates after a step by direction and after a step by the held button.
void note_step(main_t& main, const inputter::state_t& state);
void note_hold(main_t& main, const inputter::state_t& state);

command_input_t read_command(main_t& main, const inputter::state_t& state);
facing_input_t read_facing(main_t& main, const inputter::state_t& state);
// The record's direction, or -1: none, held too soon after the last step or turn, or not
// diagonal while the diagonal lock is held (unless forced).
std::int32_t gesture_direction(main_t& main, const input_info::direction_state_t& record, bool force);

// The units the player faces in a direction that a relation (8 the other side, 7 target-marked
// units, 1 the player's side) selects: the rules' search over the standard attack's reach, or a
// test's in its place (an empty one puts the rules' back).
using facing_search_t = std::function<std::shared_ptr<unit::unit_t>(
    unit::unit_t& player, std::int32_t relation, std::int32_t direction, const sight_context_t& sight, bool hug)>;
void install_facing_search(facing_search_t search);

struct facing_hit_t {
  std::int32_t direction;
  std::shared_ptr<unit::unit_t> unit;
};
// The entry whose unit's centre lies nearest the cell next to `origin` in the entry's direction;
// the earlier entry on equal distances.
const facing_hit_t* nearest_by_distance(const std::vector<facing_hit_t>& hits, grid_point_t origin);

}  // namespace velkor::battle
