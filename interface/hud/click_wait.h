#pragma once
// A node of the battle core that waits for a confirming or cancelling press, or for a time limit,
// then removes itself and runs its completion callback. It swallows the press, plays the confirm
// or cancel sound and holds the core's input off briefly, so the press does not act again on
// whatever comes next.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "scene/node/advancer.h"
#include "scene/node/frame_state.h"
#include "scene/node/inputter.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::Interface {

class click_wait_t : public suicider::node_t,
                     public suicider::has_on_suicide,
                     public inputter::node_t,
                     public advancer::node_t,
                     public pre_shared::enable_pre_shared_from_this<click_wait_t> {
 public:
  static constexpr std::int32_t input_key = static_cast<std::int32_t>(0x80000003u);
  static constexpr double no_time_limit = std::numeric_limits<double>::max();

  // A false answer of the filter ends the wait without on_finish.
  using filter_t = std::function<bool(const inputter::state_t&)>;

  // Enters the core's advancer and input containers and its owner list.
  click_wait_t(std::weak_ptr<click_wait_t> self, core::core_t* core, std::function<void()> on_finish,
               filter_t filter, double time_limit);
  ~click_wait_t() override;

  virtual bool decide_pushed();
  virtual bool cancel_pushed();

  void on_suicide(bool forced) override;
  void input(const inputter::state_t& state) override;
  void advance(const inputter::state_t& state) override;

  core::core_t* core;
  std::function<void()> on_finish;
  filter_t filter;
  double remaining;

};

}  // namespace velkor::Interface
