#pragma once
// How a snapshot presents its HP change behind a node: the gauge of its side and its footer, the
// number the record shows (less a separately shown value), and that value popped 0.4 s later.
#include <cstdint>
#include <memory>

#include "battle/stratum/grid.h"

namespace velkor::driver {
class node_t;
}
namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

struct hp_ex;

// `target` bit 0 shows on the player's gauge, else bit 1 on a companion's panel. Answers the node
// later work follows: the record's pop when it made one, else `node`.
std::shared_ptr<driver::node_t> present_hp_change(Interface::interface_t& iface,
                                                  const std::shared_ptr<driver::node_t>& node, std::int32_t serial,
                                                  std::uint32_t target, const grid_rect_t& area_a,
                                                  const grid_rect_t& area_b, const hp_ex* record, bool pop,
                                                  double hp_value);

}  // namespace velkor::battle::act
