#pragma once
// The fade of the status readouts while the battle hides them: the numbers and bars of the
// player's, companions', MP, TP and DP blocks go to 0 at 2 per second and come back the same way;
// the HP footers of kinds 12 and 13 stay hidden while the hide token lives. Once back at full
// opacity the node removes itself.
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {

class cockpit_t;

class loss_t : public advancer::node_t,
               public suicider::node_t,
               public pre_shared::enable_pre_shared_from_this<loss_t> {
 public:
  static constexpr double fade_per_second = 2.0;

  // Joins the cockpit's core; throws std::bad_weak_ptr when the cockpit is gone.
  loss_t(std::weak_ptr<loss_t> self, const std::weak_ptr<cockpit_t>& cockpit);

  // Immediate leaves the opacity a hair from its end, so the next running frame finishes the fade
  // in its normal way.
  void set(bool show, bool immediate);
  // Hands the opacity to every drawer that differs from it.
  void apply();
  void advance(const inputter::state_t& state) override;

  std::weak_ptr<cockpit_t> cockpit;
  double opacity = 1.0;
  std::shared_ptr<const void> hide_token;
};

}  // namespace velkor::Interface
