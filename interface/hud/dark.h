#pragma once
// The darkening of the 3D scene: a directional light of negative colour along the camera's view
// and the ambient colour scaled down, faded in over 0.75 s, held while wanted, faded out over
// 1.5 s from the full strength, then gone. The models are not touched.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor {
class render_state_t;
}

namespace velkor::Interface {

class dark_t : public suicider::node_t, public advancer::node_t, public suicider::has_on_suicide {
 public:
  enum phase_t : std::int32_t { fading_in = 0, holding = 1, fading_out = 2, done = 3 };

  static constexpr double fade_in_time = 0.75;
  static constexpr double fade_out_time = 1.5;

  // The render states are watched: the scene that owns them may end before the darkness.
  dark_t(std::weak_ptr<render_state_t> states, double target);

  void advance(const inputter::state_t& state) override;
  void on_suicide(bool by_owner) override;

  phase_t phase = fading_in;
  bool held = true;
  double target;
  double phase_time = 0.0;
  double level = 0.0;
  std::int32_t light_slot = -1;
  D3DLIGHT9 light{};
  bool attached = true;
  std::weak_ptr<render_state_t> states;

 private:
  void fade_out_step();
  void apply();
};

// The ambient colour darkened by a level: each colour byte scaled by 1 - level and rounded, the
// alpha byte kept.
D3DCOLOR darkened_ambient(D3DCOLOR ambient, double level);

}  // namespace velkor::Interface
