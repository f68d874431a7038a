#pragma once
// The battle log's history window: a modal list of every line written since the cockpit was
// made, in key order, closed by cancel or its close button.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scene/node/suicider.h"

namespace velkor::core {
class core_t;
}

namespace velkor::widget::menu {
class menu_t;
}

namespace velkor::Interface {

struct log_entry_t;

class stable_log_t : public suicider::node_t, public suicider::has_on_suicide {
 public:
  static constexpr std::int32_t draw_key = 0x7fff800f;

  // `initial` above 0 puts the cursor on the oldest line, else on the newest. The window enters
  // the core's draw and input containers and its suicider owner.
  stable_log_t(core::core_t& core, std::int32_t initial, std::function<void()> on_closed,
               const std::vector<log_entry_t>& history);
  ~stable_log_t() override;

  void on_suicide(bool by_owner) override;

  std::shared_ptr<widget::menu::menu_t> menu;
  std::function<void()> on_closed;
};

// Made shared, with the core owning it.
std::shared_ptr<stable_log_t> make_stable_log(core::core_t& core, std::int32_t initial,
                                              std::function<void()> on_closed,
                                              const std::vector<log_entry_t>& history);

}  // namespace velkor::Interface
