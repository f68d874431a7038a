#pragma once
// The common base of top-level orders: the unit it is about (or the units of a shared order),
// whether it follows the unit's own chain in the batch, and whether it waits behind the pending
// commands of its units. Its play step finds the node the order starts from; `execute` hangs the
// order's commands on it. An order made for a subject waits behind it; one made without neither
// follows a chain nor waits until a maker says so.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/order.h"

namespace velkor::driver {
class node_t;
class has_push_t;
}  // namespace velkor::driver

namespace velkor::battle::act {

class toppable_t : public base_t {
 public:
  using node_ptr = std::shared_ptr<driver::node_t>;

  toppable_t() = default;
  explicit toppable_t(std::int32_t subject) : subject(subject), barrier(1) {}
  // Gives the units' room back for a later order's.
  ~toppable_t() override;
  void play(runner_t& runner) override;
  virtual bool has_work() const { return true; }
  // Pushes the order's commands behind `previous` (a node, or the second queue itself for an
  // order of no unit) and answers the node later work of its units follows. Orders whose
  // presentation is not built yet note their kind and units.
  virtual node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous);

  std::int32_t subject = 0;
  std::vector<std::int32_t> units;
  std::uint8_t chained = 0;
  std::uint8_t barrier = 0;
  std::int32_t queue = 0;
  runner_t* runner = nullptr;
  std::uint8_t pending = 1;
};

// The node `where` is, or null for a queue.
std::shared_ptr<driver::node_t> node_of(driver::has_push_t& where);

}  // namespace velkor::battle::act
