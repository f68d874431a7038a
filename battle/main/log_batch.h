#pragma once
// The battle-log lines that describe floor objects the player picks up, steps on or uses: kept
// as narrow text, then played on the view's command queue with a short pause after them, or
// turned into battle-log orders at the front of a turn's orders.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "scene/driver/driver.h"
#include "vlib/text/basic_string.h"

namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle {

class system_t;
namespace unit {
class lower_t;
}

class log_batch_t {
 public:
  struct line_t {
    basic_string_t<char> text;
    // The first line one `add_lower_lines` call appended.
    bool first = false;
  };
  using node_ptr = std::shared_ptr<driver::node_t>;

  explicit log_batch_t(system_t& system);

  // The object's description by its record's type: traps and exits, items, or nothing.
  void add_lower_lines(const unit::lower_t& object);
  // Every non-empty line of message `id` of group 2, its tags filled by `fill`.
  void add_message(std::int32_t id, const std::function<void(bt_message_t&)>& fill);
  // Drops the last object description: the lines from the last one marked first to the end
  // (all lines when none is marked).
  void drop_last_description();
  // Chains the lines after `start` and returns the last node (`start` without lines).
  node_ptr play(node_ptr start, const std::weak_ptr<void>& owner);
  // As `play`, from the view's second command queue when `start` is empty.
  node_ptr play_after(node_ptr start, const std::weak_ptr<void>& owner);
  // A 0.5 s wait after `node` when lines were shown since the last pause.
  void append_pause(const node_ptr& node);
  // The lines become log orders in front of the orders already there.
  void move_into_orders(act::orders_t& orders, const std::weak_ptr<void>& owner);

  std::vector<line_t> lines;
  system_t* system;
  Interface::interface_t* view;
  bool added = false;
  std::int64_t serial;
};

}  // namespace velkor::battle
