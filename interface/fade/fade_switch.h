#pragma once
// The fade switch: a unit disappears or appears over half a second, or at once. The fade nodes
// own the opacity factor they move and end themselves at the end of their way; a faded-out unit
// keeps its factor at 0 until it is shown again.
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {

class actor_t;

class fade_node_t : public suicider::node_t, public suicider::has_on_suicide, public advancer::node_t {
 public:
  static constexpr double kRate = 2.0;

  explicit fade_node_t(std::shared_ptr<double> factor) : factor(std::move(factor)) {}

  void on_suicide(bool by_owner) override;

  std::shared_ptr<double> factor;
  double rate = kRate;
};

class fadein_t final : public fade_node_t {
 public:
  using fade_node_t::fade_node_t;
  void advance(const inputter::state_t& frame) override;
};

class fadeout_t final : public fade_node_t {
 public:
  using fade_node_t::fade_node_t;
  void advance(const inputter::state_t& frame) override;
};

// A disappearance needs the actor's creation flag; an appearance needs a faded unit. Immediate
// resets the floor marker first.
void fade(actor_t& actor, bool appear, bool immediate);

}  // namespace velkor::Interface
