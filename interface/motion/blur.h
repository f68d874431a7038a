#pragma once
// An afterimage trail: while the watched object lives, a copy of the figure in its current pose
// is left behind every 0.025 s, turning from light to deep blue as it fades over 0.3 s.
#include <cstdint>
#include <memory>

#include "interface/command/command.h"
#include "platform/gfx/math/d3dx_color.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

class blur_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  class fadeout_t;

  static constexpr double kInterval = 0.025;

  blur_t(implement_t* owner, std::int32_t unit, std::weak_ptr<const void> watched);

  void advance(const inputter::state_t& state) override;

  std::weak_ptr<const void> watched;
  double interval = kInterval;
  // The smallest normal double: the first afterimage comes in the first frame.
  double countdown = 2.2250738585072014e-308;
};

class blur_t::fadeout_t : public advancer::node_t, public suicider::node_t {
 public:
  static constexpr double kDuration = 0.3;

  explicit fadeout_t(std::shared_ptr<puppet::puppet_t> copy);

  void advance(const inputter::state_t& state) override;

  std::shared_ptr<puppet::puppet_t> figure;
  std::shared_ptr<double> alpha;
  std::shared_ptr<D3DXCOLOR> colour;
  double elapsed = 0.0;
  double duration = kDuration;

 private:
  void apply(double t);
};

}  // namespace velkor::Interface
