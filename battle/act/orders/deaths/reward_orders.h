#pragma once
// The orders and suborders of what a defeat and the devil points leave to be shown: the devil
// point gauge, flashes on the units, effects at a unit, and dropped items.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/items/discard_suborders.h"
#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/act/orders/gauges/gauge_orders.h"
#include "battle/act/order.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::act {

class show_dp_t : public suborder_t {
 public:
  explicit show_dp_t(std::int32_t dp) : dp(dp) {}
  std::string kind() const override { return "show_dp"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::int32_t dp;
};

// Effect 25 flashed on a unit while a log order runs.
class flash_unit_so : public singly_so {
 public:
  flash_unit_so(std::int32_t serial, grid_rect_t area) : singly_so(25, serial, area, area, 0.0, false) {}
  std::string kind() const override { return "flash_unit_so"; }
};

// Single-shot record 25 over the unit.
class flash_unit_t : public toppable_t {
 public:
  explicit flash_unit_t(std::int32_t serial) : serial(serial) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "flash_unit"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial;
};

// A one-shot effect at a unit as an order of its own.
class singly_od : public toppable_t, public singly_effect_t {
 public:
  singly_od(std::int32_t effect, std::int32_t serial, grid_rect_t first, grid_rect_t second, double delay,
            bool flag)
      : singly_effect_t{effect, serial, first, second, delay, flag} {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "singly_od"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// Keeps objects alive until the discard point of its units, then drops them.
class discard_t : public toppable_t {
 public:
  explicit discard_t(std::vector<std::shared_ptr<void>>&& objects) : objects(std::move(objects)) {}
  discard_t(std::int32_t subject, std::shared_ptr<void> object) : toppable_t(subject), objects{std::move(object)} {}
  // Unplayed, the list's room still goes back for the rules' next discards.
  ~discard_t() override { give_back_spare(std::move(objects)); }
  bool has_work() const override { return !objects.empty(); }
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "discard"; }
  std::vector<std::int32_t> serials() const override { return units.empty() ? std::vector{subject} : units; }

  std::vector<std::shared_ptr<void>> objects;
};

// A companion's turn values changed by a defeat, shown while the action runs.
class show_valet_turn_t : public suborder_t {
 public:
  show_valet_turn_t(std::int32_t race, std::int32_t first_value, std::int32_t second_value)
      : race(race), first_value(first_value), second_value(second_value) {}
  // The panel's turn comes with the column's own relocation: nothing is pushed.
  void run(Interface::interface_t*, anchor_pair_t&, const timing_t&) override {}
  std::string kind() const override { return "show_valet_turn"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::int32_t race;
  std::int32_t zero = 0;
  std::int32_t first_value;
  std::int32_t second_value;
};

}  // namespace velkor::battle::act
