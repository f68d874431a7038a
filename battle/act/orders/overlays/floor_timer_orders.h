#pragma once
// The orders that end the floor-wide states: the time stop, the loss state and the darkness.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/toppable.h"

namespace velkor::battle::act {

// The unit an order is addressed to, or the units it names; none for an order addressed to no
// unit.
inline std::vector<std::int32_t> addressed_serials(const toppable_t& order) {
  return order.subject != 0 ? std::vector{order.subject} : order.units;
}

// Time runs again.
class restore_the_world_t : public toppable_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "restore_the_world"; }
  std::vector<std::int32_t> serials() const override { return addressed_serials(*this); }

  std::uint8_t flag = 0;
};

// The loss state's view, shown or taken away (flag 0).
class show_loss_t : public toppable_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "show_loss"; }
  std::vector<std::int32_t> serials() const override { return addressed_serials(*this); }

  std::uint8_t hide = 0;
};

// The darkness view at a level; level 0 ends it.
class show_dark_t : public toppable_t {
 public:
  show_dark_t(float level, std::int32_t key) : level(level), key(key) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "show_dark"; }
  std::vector<std::int32_t> serials() const override { return addressed_serials(*this); }

  float level;
  std::int32_t key;
};

class show_dark_so : public suborder_t {
 public:
  show_dark_so(float level, std::int32_t key) : level(level), key(key) {}
  // At moment 1; a later request of the same key replaces this one's level.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "show_dark_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  float level;
  std::int32_t key;
};

}  // namespace velkor::battle::act
