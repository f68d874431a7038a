#pragma once
// Top-level orders that keep the HUD gauges, the footer bars and the floating numbers in step with
// the HP, TP, DP and level changes of a turn. Each hangs its commands behind the node it starts
// from and answers that node, so none delays the later work of its units.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// The amount the HP presentation shows for a recorded change, in whole points.
std::int32_t displayed_amount(const hp_change_t& hp);

class pop_hp_t : public toppable_t, public has_target_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "pop_hp"; }
  std::vector<std::int32_t> serials() const override { return {target}; }

  hp_change_t hp;
  grid_rect_t area{0, 0, 0, 0};
  std::uint8_t negative = 0;
  double delay = 0.0;
};

class change_hp_t : public toppable_t, public has_target_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_hp"; }
  std::vector<std::int32_t> serials() const override { return {target}; }

  hp_change_t hp;
  std::int32_t tag = 0;
  grid_rect_t area{0, 0, 0, 0};
  std::uint8_t is_pc = 0;
  std::uint8_t is_valet = 0;
  std::uint8_t pop = 0;
  double delay = 0.0;
};

// The TP values as the order and its suborder twin carry them.
struct tp_fields_t {
  std::int32_t serial = 0;
  std::int32_t tp = 0;
  std::int32_t max_tp = 0;
  bool set = true;
};

class change_tp_t : public toppable_t, public tp_fields_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_tp"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

class change_dp_t : public toppable_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_dp"; }
  std::vector<std::int32_t> serials() const override { return units.empty() ? std::vector{subject} : units; }

  std::int32_t dp = 0;
};

// Only its units' timing matters: it shows nothing.
class change_valet_turn_t : public toppable_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_valet_turn"; }
  std::vector<std::int32_t> serials() const override { return units.empty() ? std::vector{subject} : units; }

  std::int32_t race = 0;
  std::int32_t zero = 0;
  std::int32_t first_value = 0;
  std::int32_t second_value = 0;
};

class change_lv_t : public toppable_t, public has_target_t {
 public:
  change_lv_t(std::int32_t serial, std::int32_t level) : level(level) { target = serial; }
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "change_lv"; }
  std::vector<std::int32_t> serials() const override { return {target}; }

  std::int32_t level;
  double hp_after = 0.0;
  double hp_max = 0.0;
  std::int32_t gained = 0;
  grid_rect_t area{0, 0, 0, 0};
  std::int32_t tag = 0;
  std::uint8_t is_pc = 0;
  std::uint8_t is_valet = 0;
  std::uint8_t sound = 0;
  // The unit the camera follows afterwards; 0 none, -1 none but the regard still closes.
  std::int32_t regard = 0;
};

}  // namespace velkor::battle::act
