#pragma once
// A figure circling out of its cell while fading out, or into it while fading in, on a half
// circle round a centre just before the cell. It waits until its wait object has gone, and runs
// after the ordinary advancers of a frame, so that it has the last word on the figure's place.
#include <cstdint>
#include <memory>

#include "battle/stratum/grid.h"
#include "interface/command/command.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class swap_t : public sustained_command_t, public advancer::node_t {
 public:
  static constexpr std::int32_t kAdvanceKey = 1;

  // `circling_in` clear: from the cell round to the far side, fading out; set: the other way.
  // `centre` and `cell` are grid points.
  swap_t(implement_t* owner, std::int32_t unit, bool circling_in, battle::float_point_t centre,
         battle::float_point_t cell, std::weak_ptr<const void> wait, double duration);

  void advance(const inputter::state_t& state) override;

  std::weak_ptr<const void> wait;
  std::weak_ptr<actor_t> actor;
  std::int32_t unit;
  float radius;
  battle::float_point_t cell;
  battle::float_point_t centre;
  double elapsed = 0.0;
  double duration;
  double alpha_from;
  double alpha_to;
  std::shared_ptr<double> alpha;
  float angle_from;
  float angle_to;
  float angle = 0.0f;
  bool needs_setup = true;

 private:
  void set_up();
  void place_figure(battle::float_point_t point);
};

}  // namespace velkor::Interface
