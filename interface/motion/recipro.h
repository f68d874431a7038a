#pragma once
// Out and home: the unit moves to a turning point, waits there, and moves on to its home cell.
#include <cstdint>

#include "battle/stratum/grid.h"
#include "interface/command/command.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class recipro_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  // Out over t1, waiting d2, home over d3.
  recipro_t(implement_t* owner, std::int32_t unit, battle::grid_point_t home, battle::float_point_t turning_point,
            double t1, double d2, double d3);

  void advance(const inputter::state_t& state) override;

  D3DXVECTOR3 start_position;
  double T1;
  D3DXVECTOR3 P;
  double T2;
  D3DXVECTOR3 B;
  double T3;
  std::int32_t state = 0;
  double elapsed = 0.0;
};

}  // namespace velkor::Interface
