#pragma once
// Top-level orders the turn step makes: the turn's closing order, a new unit's actor, the end of
// the floor's alert or silence indicator, and an item taken up from the floor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::act {

// Always the last order of a turn: which of the two turn counters the turn advanced. A turn that
// advanced the world's counter starts the next steps' pace afresh.
class turnend_t : public base_t {
 public:
  turnend_t(bool player_counted, bool world_counted)
      : player_counted(player_counted), world_counted(world_counted) {}
  void play(runner_t& runner) override;
  std::string kind() const override { return "turnend"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  bool player_counted;
  bool world_counted;
};

// The actor of a unit that joined the floor, built where the unit stood when the order was made;
// the subject is the unit that caused it, if any. Flag 1: the unit drops in from above.
class add_unit_actor_t : public toppable_t {
 public:
  add_unit_actor_t(const unit::unit_t* cause, const std::shared_ptr<unit::unit_t>& unit, std::int32_t flag);
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "add_unit_actor"; }
  std::vector<std::int32_t> serials() const override;

  std::weak_ptr<unit::unit_t> unit;
  std::int32_t serial = 0;
  grid_point_t cell{0, 0};
  std::int32_t dir = 0;
  std::int32_t flag;
};

// Shows or hides one of the floor's state indicators.
class indicator_order_t : public toppable_t {
 public:
  indicator_order_t(const unit::unit_t* subject, bool shown);
  std::vector<std::int32_t> serials() const override {
    return subject != 0 ? std::vector{subject} : units;
  }

  bool shown;
};

class show_alert_t : public indicator_order_t {
 public:
  using indicator_order_t::indicator_order_t;
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "show_alert"; }
};

class show_anacoustic_t : public indicator_order_t {
 public:
  using indicator_order_t::indicator_order_t;
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "show_anacoustic"; }
};

// The pop-up of an item's icon over a cell, beside what the next order starts: the short motion
// for an item a unit uses or takes up, the longer one otherwise.
class pop_item_t : public toppable_t {
 public:
  pop_item_t(std::int32_t item, grid_point_t cell, bool by_unit) : item(item), cell(cell), by_unit(by_unit) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "pop_item"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::int32_t item;
  grid_point_t cell;
  std::uint8_t by_unit;
};

}  // namespace velkor::battle::act
