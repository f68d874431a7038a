#pragma once
// The jump onto another figure: an arc from where the unit stands to an attach point of the other
// figure, followed while that figure moves, landing where the point is at the end.
#include <cstdint>
#include <memory>

#include "interface/command/command.h"
#include "interface/flash/parabola.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/advancer.h"

namespace velkor::puppet {
class locater_t;
}

namespace velkor::Interface {

class dynamic_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  // The three leading values are kept for the caller and not used by the jump.
  dynamic_t(implement_t* owner, std::int32_t unit, std::int32_t first, std::int32_t second, std::int32_t third,
            std::int32_t target_unit, std::uint32_t attach_point, float arc_height, double duration);
  ~dynamic_t() override;

  void start(actor_t& actor) override;
  void advance(const inputter::state_t& state) override;

  std::int32_t values[3];
  std::weak_ptr<actor_t> target;
  std::unique_ptr<puppet::locater_t> target_locater;
  std::unique_ptr<puppet::locater_t> own_locater;
  double elapsed = 0.0;
  double duration;
  float arc_height;
  D3DXVECTOR3 start_position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 target_point{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 own_offset{0.0f, 0.0f, 0.0f};
  parabola_t arc{};

 private:
  void fit_arc();
};

}  // namespace velkor::Interface
