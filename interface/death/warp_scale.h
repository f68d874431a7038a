#pragma once
// The two 0.2 s scalings of a warp jump: the copy left behind shrinks to nothing, and the actor
// grows from nothing back to its size.
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::puppet {
class puppet_t;
}

namespace velkor::Interface {

class actor_t;
class implement_t;

inline constexpr double kWarpScaleSeconds = 0.2;

class scale_down_t : public suicider::node_t, public advancer::node_t {
 public:
  // The copy's own scale pair is taken as the base that the shrinking scales.
  scale_down_t(std::shared_ptr<puppet::puppet_t> copy, float from);

  void advance(const inputter::state_t& state) override;

  std::shared_ptr<puppet::puppet_t> copy;
  double elapsed = 0.0;
  double duration = kWarpScaleSeconds;
  float from;
  float to = 0.0f;
  float base_x;
  float base_y;
};

class scale_up_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
 public:
  // Adds the actor's scale factor at 0.
  explicit scale_up_t(actor_t& actor);

  void advance(const inputter::state_t& state) override;
  // Drops the factor: the actor is back to its full size.
  void on_suicide(bool by_owner) override;

  std::weak_ptr<actor_t> actor;
  double elapsed = 0.0;
  double duration = kWarpScaleSeconds;
  float from = 0.0f;
  float to = 1.0f;
  float current = 0.0f;
  std::shared_ptr<float> factor;
};

// Enters a scaling into the view's core, which advances it and owns it until it ends itself.
void enter_scaling(implement_t& view, const std::shared_ptr<scale_down_t>& node);
void enter_scaling(implement_t& view, const std::shared_ptr<scale_up_t>& node);

}  // namespace velkor::Interface
