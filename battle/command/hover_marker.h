#pragma once
// What the pointer shows while the player chooses a command: a frame around the unit under it
// that the standard attack can reach (or around the player), the pointer's shape, and a turn of
// the player toward that unit; while the turn lock is held, the floor grid and the player's
// direction rays.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/command/attack_preview.h"
#include "battle_records/grid_point.h"

namespace velkor::battle {

class main_t;
namespace unit {
class unit_t;
}

// How a unit sees for the target searches: its vision, and its flag, also set while the unit's
// area origin lies on a corridor tile.
struct sight_context_t {
  std::int32_t vision = 0;
  bool flag = false;
};
sight_context_t sight_context(const unit::unit_t& unit);

struct hover_marker_t {
  // The pointer shapes: over a target in some direction, and otherwise.
  static constexpr int kTargetCursor = 3;
  static constexpr int kPlainCursor = 2;

  // A target, or the player itself, lies under the pointer.
  bool valid = false;
  // What the marker keeps alive this pass: the frame and the pointer-shape request.
  std::vector<std::shared_ptr<void>> handles;
  // The cell the hover was last computed for; kInvalidCoordinate in x forces a new computation.
  grid_point_t cell = kInvalidPoint;
  grid_rect_t area{0, 0, 0, 0};
  bool on_player = false;
  // Cleared when the marker turned the player in this pass.
  bool hover_turn_allowed = true;
  // The pointer's screen position at the player's last turn.
  float last_turn_x = -1.0f;
  float last_turn_y = -1.0f;
  // The previous pass's handles, held while the marks are requested again (storage kept).
  std::vector<std::shared_ptr<void>> kept;
};

// The floor grid outline and the player's direction rays while the turn lock is held.
struct turn_overlay_t {
  std::shared_ptr<void> grid;
  std::shared_ptr<void> rays;
};

// The top node's fields that the command actions, the hover marker and the attack preview
// share; the command input keeps one beside each node.
struct command_parts_t {
  hover_marker_t marker;
  std::unique_ptr<turn_overlay_t> turn_overlay;
  attack_preview_t attack_preview;
  // The drag gesture the facing reader keeps (a copy of the pointer's gesture record); a step or
  // a turn drops it.
  std::shared_ptr<void> guide;
  // The clock time of the confirm press last taken from the buffer.
  double confirm_press = -std::numeric_limits<double>::infinity();
  // The device poll whose confirm press was buffered last.
  std::int32_t confirm_poll = 0;
};

// Recomputes `valid`, `cell`, `area` and `on_player` when the pointer is in use and entered
// another cell (or `cell` was reset).
void update_hover(main_t& node, hover_marker_t& marker);
// The frame, the pointer shape and the turn toward the target, once per pass after the facing
// input.
void update_marker(main_t& node, command_parts_t& parts);
// Shows the turn-lock overlay while the command wait is undecided and the turn lock is held.
void update_turn_overlay(main_t& node, command_parts_t& parts);
// The overlay's rays follow the player's new facing.
void refresh_turn_overlay(main_t& node, command_parts_t& parts);

}  // namespace velkor::battle
