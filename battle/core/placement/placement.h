#pragma once
// What the placement of units and objects on a battle floor hands back: candidate cells, a
// placed unit with the handle of its appearance, and the result of placing the player.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"

namespace velkor::driver {
class node_t;
}
namespace velkor::info {
struct unitinf_t;
}
namespace velkor::battle::unit {
class unit_t;
class player_unit_t;
class valet_unit_t;
}

namespace velkor::battle {

// Cells for one purpose: occupied ones first, free ones last, each part shuffled. Consumers
// take cells from the back.
using place_cells_t = std::vector<stratum::grid_no>;

// Fewer qualifying cells than this give no candidates at all.
inline constexpr std::size_t kMinPlaceCells = 10;

// A unit put on the floor and the command handle of its appearance (either may be empty).
struct placed_unit_t {
  std::shared_ptr<unit::unit_t> unit;
  std::shared_ptr<driver::node_t> handle;
};

struct set_player_result_t {
  bool ok = false;
  std::shared_ptr<unit::player_unit_t> player;
  // The companions this placement created, with the handles of their appearances; the map
  // does not own them.
  std::map<unit::valet_unit_t*, std::shared_ptr<driver::node_t>> valets;
  std::shared_ptr<driver::node_t> handle;
};

// A companion that may be called: the player it joins and its information record.
struct callable_valet_t {
  std::shared_ptr<unit::player_unit_t> player;
  const info::unitinf_t* record = nullptr;
};

// The player's appearance line: who last spoke it and when (elapsed seconds). Process-wide and
// never reset; the time starts at the lowest finite double, so the first line is spoken.
std::int32_t& last_appear_speaker();
double& last_appear_speech_time();

}  // namespace velkor::battle
