#pragma once
// Show and hide requests on a unit's actor, pushed onto its fader when a command queue reaches
// them. A request whose owner is empty or gone by then is not pushed.
#include <cstdint>
#include <memory>

#include "interface/fade/fade_spec.h"

namespace velkor::driver {
class node_t;
}

namespace velkor::Interface {

class actor_t;
class implement_t;

struct show_request_t {
  std::weak_ptr<const void> owner;
  fade_spec_t fade{false};
  fade_spec_t release{false};
  std::int32_t order = 0;
};

struct hide_request_t {
  std::weak_ptr<const void> owner;
  fade_spec_t fade{false};
  fade_spec_t release{false};
  std::int32_t order = 0;
  // NaN counts as 0; clamped to [0, 1].
  double target = 0.0;
};

void push_show(actor_t& actor, const show_request_t& request);
void push_hide(actor_t& actor, const hide_request_t& request);

std::shared_ptr<driver::node_t> make_show(implement_t* view, std::int32_t unit, show_request_t request);
std::shared_ptr<driver::node_t> make_hide(implement_t* view, std::int32_t unit, hide_request_t request);

// The view's hide without an owner of its own: hidden at once, and shown again at the default
// pace once it is lifted.
void set_plainly_hidden(actor_t& actor, bool hidden);

// The unit has an actor whose fader's effective request is a hide.
bool is_hidden(implement_t& view, std::int32_t unit);

}  // namespace velkor::Interface
