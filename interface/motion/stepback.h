#pragma once
// The step back: the unit turns to face away from where it goes, slides there, and turns to its
// final facing.
#include <cstdint>

#include "battle/stratum/grid.h"
#include "interface/command/command.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class stepback_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  // The height is carried for a hop the move does not make.
  stepback_t(implement_t* owner, std::int32_t unit, battle::float_point_t target, float final_facing, float height,
             double duration);

  void advance(const inputter::state_t& state) override;

  D3DXVECTOR3 start_position;
  D3DXVECTOR3 target_position;
  float final_facing;
  float height;
  double duration;
  double elapsed = 0.0;
};

}  // namespace velkor::Interface
