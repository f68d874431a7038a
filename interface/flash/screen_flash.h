#pragma once
// A full-screen white flash that fades in, holds at full white and fades out, above the other
// battle widgets. It runs from its own advance and removes itself, with its box, when done.
#include <cstdint>
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}
namespace velkor::widget {
class solid_box_t;
}

namespace velkor::Interface {

// The fade-in and hold times: 0 gives 0.1 s and 0.3 s, 1 gives 0.1 s and 0.1 s, 2 neither.
enum ScreenFlashSpeed : std::int32_t { screen_flash_slow = 0, screen_flash_quick = 1, screen_flash_instant = 2 };

class white_t final : public suicider::node_t, public advancer::node_t {
 public:
  enum state_t : std::int32_t { start = 0, fading_in = 1, holding = 2, fading_out = 3, done = 4 };

  white_t(ScreenFlashSpeed speed, double fade_out);
  ~white_t() override;

  // Only while time runs; a frame that ends a phase does not carry its time into the next.
  void advance(const inputter::state_t& frame) override;

  ScreenFlashSpeed speed;
  double fade_out;
  state_t state = start;
  double elapsed = 0.0;
  double duration = 0.0;
  std::shared_ptr<widget::solid_box_t> box;
};

// Starts a flash in the core; the core's owner list keeps it until it ends. The handle returned
// only observes it.
std::weak_ptr<white_t> playScreenFlash(core::core_t& core, ScreenFlashSpeed speed, double fade_out);

}  // namespace velkor::Interface
