#pragma once
// Stripped equipment landing around the player during a use (scattered bag items fly as the
// action's fling).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::driver {
class node_t;
}

namespace velkor::battle::act {

// Played in the action's line, before the lines that name the items. At moment 6 the counter is
// dropped; each item's actor rises to height 1.5 behind its appearance (its node, or the counter's
// release when the node has gone) and settles once both are done.
class drop_items_t : public suborder_t {
 public:
  drop_items_t(std::vector<std::int32_t> item_serials, std::shared_ptr<void> counter,
               std::vector<std::weak_ptr<driver::node_t>> item_nodes = {})
      : item_serials(std::move(item_serials)), counter(std::move(counter)), item_nodes(std::move(item_nodes)) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "drop_items_t"; }
  std::vector<std::int32_t> serials() const override { return item_serials; }

  std::vector<std::int32_t> item_serials;
  std::shared_ptr<void> counter;
  // By the items' index; a missing entry counts as gone.
  std::vector<std::weak_ptr<driver::node_t>> item_nodes;
};

}  // namespace velkor::battle::act
