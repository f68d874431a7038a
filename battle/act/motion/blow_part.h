#pragma once
// The knock-back part: every subject the action moved slides from its old cell to its new one
// (or overshoots and bounces back), and a subject knocked into others passes the knock on along
// its pile-up links, each later link announced by a thud. Planning times the flights and pushes
// the action's end later by them.
#include <cstdint>

#include "battle/act/motion/part.h"
#include "battle/stratum/grid.h"

namespace velkor {
class value_cursor_t;
}

namespace velkor::battle::act {

struct pileup_t;

class blow_t : public part_t {
 public:
  explicit blow_t(value_cursor_t& items);
  void plan(runner_t& runner, action_t& action, double time, timing_t& timing) const override;
  void emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double time, const timing_t& timing,
            const motion_t& motion, bool has_object_motion) const override;

  // Seconds of flight from cell `from` to cell `to`.
  double blow_time(grid_point_t from, grid_point_t to) const;
  struct flight_t {
    double factor;
    double time;
  };
  // A mover's flight from `from` to `to` towards the collision cell `at`, holding `pileup` or none;
  // factor x time is when it reaches `at`.
  flight_t flight(grid_point_t from, grid_point_t to, const pileup_t* pileup, grid_point_t at) const;

  double power;  // seconds of flight per cell
  bool face_hit;
  bool cube;     // the flight grows with the cube root of the distance
  float lift = 0.9f;  // cells the bounce overshoots by; also lengthens flights
  double tail = 0.15;
};

}  // namespace velkor::battle::act
