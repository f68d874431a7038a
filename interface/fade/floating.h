#pragma once
// The bob of a flying unit: its centre rises and sinks between 0.1 and 2.1 without end, and
// stands still while the unit's passive motion is stopped.
#include <memory>

#include "scene/node/advancer.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class actor_t;

class floating_t final : public advancer::node_t {
 public:
  explicit floating_t(std::weak_ptr<actor_t> actor) : actor(std::move(actor)) {}

  void advance(const inputter::state_t& frame) override;

  std::weak_ptr<actor_t> actor;
  double phase = 0.0;
};

// On starts a new bob from phase 0 (a running one stops); off stops it where it is.
void set_floating(actor_t& actor, core::core_t* core, bool on);
// Floating as the actor's information record asks (its flag bit 2).
void follow_floating_flag(actor_t& actor);

}  // namespace velkor::Interface
