#pragma once
// Straight moves from cell to cell: a flight, and a run that also plays the figure's run motion.
// A move that overshoots its end hands the surplus to the unit's next move, so a chain of moves
// loses no time at the frame boundaries.
#include <cstdint>
#include <memory>

#include "battle_records/grid_point.h"
#include "interface/motion/move_command.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class horizontal_move_t : public sustained_move_actor_command_t, public advancer::node_t {
 public:
  // A negative duration is seconds per cell; the position eases by elapsed fraction ^ exponent.
  horizontal_move_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double duration,
                    double exponent);

  void start(actor_t& actor) override;
  void end(actor_t* actor) override;
  void advance(const inputter::state_t& state) override;

  battle::grid_point_t target_cell;
  D3DXVECTOR3 start_position;
  D3DXVECTOR3 target_position;
  double elapsed = 0.0;
  double switch_time;
  double duration;
  double exponent;

 private:
  void step(actor_t& actor, double seconds);
};

class fly_t : public horizontal_move_t {
 public:
  fly_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double duration);
};

class animated_horizontal_move_t : public horizontal_move_t {
 public:
  using horizontal_move_t::horizontal_move_t;
};

class run_t : public animated_horizontal_move_t {
 public:
  static constexpr std::uint32_t kRunMotion = 111;

  run_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, double seconds_per_cell);

  void start(actor_t& actor) override;
  void end(actor_t* actor) override;

  std::uint32_t motion_kind = kRunMotion;
  std::shared_ptr<const void> motion;
};

}  // namespace velkor::Interface
