#pragma once
// A unit's warp: its figure jumps to another cell, leaving a copy of itself that shrinks away
// while the figure grows back at the destination, and, when the warp ends, jumps back the same
// way. One executor carries a warp for as long as anyone holds it.
#include <cstdint>
#include <memory>

#include "battle/core/game_ids.h"
#include "battle/stratum/both_edge.h"
#include "battle_records/grid_point.h"
#include "platform/gfx/math/d3dx_math.h"

namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

class actor_t;
class scale_up_t;

// The cells and facings of a warp: the rules' move record seen through its two ends.
using warp_path_t = stratum::both_edge_t<battle::grid_point_t>;

class warp_t {
 public:
  class executor_t {
   public:
    // Jumps out to the destination at once.
    executor_t(actor_t& actor, std::shared_ptr<warp_path_t> warping, bool return_back);
    // Jumps back to the start when asked to and the actor still exists.
    virtual ~executor_t();
    executor_t(const executor_t&) = delete;
    executor_t& operator=(const executor_t&) = delete;

    // One jump; answers the copy left behind, none when no copy could be made.
    std::shared_ptr<puppet::puppet_t> jump(actor_t& actor, const D3DXVECTOR3& point, std::int32_t direction,
                                           float lift);

    std::weak_ptr<actor_t> actor;
    std::shared_ptr<warp_path_t> warping;
    std::weak_ptr<scale_up_t> grow;
    // The first copy's opacity while the actor was hidden when it left; it also owns the show
    // request that keeps the actor in sight meanwhile.
    std::shared_ptr<double> reveal;
    bool return_back;
  };

  // The running executor, or a new one; none for another unit's actor.
  std::shared_ptr<executor_t> execute(actor_t& actor);

  std::int32_t tag = 0;
  gameid::UNIT_ID unit{};
  std::shared_ptr<warp_path_t> warping;
  std::weak_ptr<executor_t> executor;
  bool return_back = false;
};

// The warp command's work on the actor: the executor lives until `watch` has gone.
void run_warp(actor_t& actor, warp_t& record, std::weak_ptr<const void> watch);

}  // namespace velkor::Interface
