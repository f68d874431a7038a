#pragma once
// The dash or hop to a cell: straight over the floor, raising dust, or in one hop of a given
// height; the unit may turn on arrival.
#include <cstdint>
#include <optional>

#include "battle_records/grid_point.h"
#include "interface/command/command.h"
#include "interface/flash/parabola.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::Interface {

class move2_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  static constexpr double kDustInterval = 0.025;

  // No hop for a height of 0 or less (or NaN); a final direction of -1 keeps the facing.
  move2_t(implement_t* owner, std::int32_t unit, battle::grid_point_t target, std::int32_t final_direction,
          double duration, bool dust, float hop_height);

  void advance(const inputter::state_t& state) override;

  D3DXVECTOR3 start_position;
  D3DXVECTOR3 target_position;
  double elapsed = 0.0;
  double duration;
  std::optional<parabola_t> hop;
  bool dust;
  double dust_timer = kDustInterval;
  std::int32_t final_direction;
};

}  // namespace velkor::Interface
