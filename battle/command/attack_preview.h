#pragma once
// The squares the player's standard attack would hit, painted shortly after the command wait
// opens when a foe stands in them, and again after every turn of the player. While a command
// plays they are parked on the floor, so that the same squares after the turn are shown again
// rather than built anew.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_records/grid_point.h"

namespace velkor::stratum {
class line_source_t;
}

namespace velkor::battle {

class system_t;

class attack_preview_t {
 public:
  // The colour of the painted squares (ARGB).
  static constexpr std::uint32_t kColour = 0xFFFFD680u;
  // How long after the command wait opens the squares are first computed.
  static constexpr double kDelay = 0.1;

  // `hide`: a command was issued in this pass, or the command wait is closed.
  void update(system_t& system, bool hide);

  // 0: hidden and not armed; otherwise the clock time after which the squares are computed, the
  // largest finite double once they are (then only a turn computes them again).
  double gate = 0.0;
  std::int32_t facing = -1;
  std::shared_ptr<stratum::line_source_t> overlay;
  // The squares of the last computation, their room kept for the next turn's.
  std::vector<grid_point_t> reach_cells;
};

}  // namespace velkor::battle
