#pragma once
// The orders and suborders the rules build, as data: what each shows is the presentation's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/gauges/gauge_orders.h"
#include "battle/act/orders/logs/log_orders.h"
#include "battle/act/order.h"
#include "battle/act/timing_suborder.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

template <int Timing>
class show_log_t;

// A battle-log line at a timing point of the running action. It keeps the log key of the action
// it was made in, however late it plays; a set cancel flag (shared with the line's later
// replacements, which set it) drops the line when it is reached, and so does an owner that has
// gone.
template <>
class show_log_t<0> : public timing_suborder_t<0> {
 public:
  using text_t = std::shared_ptr<const std::string>;
  explicit show_log_t(text_t text, std::int32_t timing = 0)
      : timing_suborder_t<0>(timing), log_key(static_cast<std::uint64_t>(event_serial())), text(std::move(text)) {}
  // The sharing form keeps the caller's text handle, the moving form empties it; both empty the
  // caller's owner.
  show_log_t(const text_t& text, std::weak_ptr<void>&& owner, std::int32_t timing = 0)
      : show_log_t(text_t(text), timing) {
    this->owner = std::move(owner);
  }
  show_log_t(text_t&& text, std::weak_ptr<void>&& owner, std::int32_t timing = 0)
      : show_log_t(std::move(text), timing) {
    this->owner = std::move(owner);
  }
  std::string kind() const override { return "show_log_" + std::to_string(timing); }
  std::vector<std::int32_t> serials() const override { return {}; }
  void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) override;

  std::uint64_t log_key;
  text_t text;
  std::weak_ptr<void> owner;
  std::shared_ptr<bool> cancel;
};

template <int Timing>
class show_log_t : public show_log_t<0> {
 public:
  explicit show_log_t(text_t text) : show_log_t<0>(std::move(text), Timing) {}
  show_log_t(const text_t& text, std::weak_ptr<void>&& owner) : show_log_t<0>(text, std::move(owner), Timing) {}
  show_log_t(text_t&& text, std::weak_ptr<void>&& owner) : show_log_t<0>(std::move(text), std::move(owner), Timing) {}
};

// What a unit's condition display shows, played as an order or as a suborder.
struct actor_condition_fields_t {
  actor_condition_fields_t(std::int32_t serial, std::vector<std::int32_t> marks, bool first = true,
                           bool second = true)
      : serial(serial), marks(std::move(marks)), first(first), second(second) {}

  std::int32_t serial;
  std::vector<std::int32_t> marks;
  bool first;
  bool second;
  // The passive-95 display list shown beside the condition marks.
  std::vector<std::int32_t> second_marks;
};

// A unit's condition display.
class actor_condition_t : public toppable_t, public actor_condition_fields_t {
 public:
  using actor_condition_fields_t::actor_condition_fields_t;
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "actor_condition"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// The condition marks at moment 8 when `second` (final), else at moment 3 when `first` (early),
// else at moment 6.
class actor_condition_so : public suborder_t, public actor_condition_fields_t {
 public:
  using actor_condition_fields_t::actor_condition_fields_t;
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "actor_condition_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// A defeated or seized unit's death: its death motion, the battle script's "kill" or "seize"
// event, and the actor taken off. It waits behind the unit's pending commands.
class dead_to_hide_t : public toppable_t, public has_target_t {
 public:
  explicit dead_to_hide_t(std::int32_t unit) : toppable_t(unit) { target = unit; }
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "dead_to_hide"; }
  std::vector<std::int32_t> serials() const override { return {target}; }

  std::int32_t race = 0;  // the unit's kind
  grid_rect_t area{0, 0, 0, 0};
  // A player-side unit raises no script event.
  std::uint8_t player_side = 0;
  // The "kill" event's script result.
  std::uint8_t second_mutation = 0;
  std::uint8_t vanish = 0;
  // 0 or less a kill, 1 to 5 the seize variants.
  std::int32_t value = 0;
};

// A new level and HP on the player's gauge (bit 0 of `target`) or a companion's panel (bit 1) at
// moment 8, with the level mark over the unit when levels were gained.
class show_levelup_t : public suborder_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "show_levelup"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::uint8_t target = 0;
  std::int32_t serial = 0;
  grid_rect_t area{0, 0, 0, 0};
  std::int32_t level = 0;
  double hp = 0.0;
  double max_hp = 0.0;
  bool danger = false;
  // The level result: above 0 when levels were gained.
  std::int32_t gain = -1;
  // With "se076".
  std::uint8_t sound = 1;
};

// The unit's actor erased, after a fade of `fade` seconds when positive.
class del_unit_actor_t : public toppable_t {
 public:
  explicit del_unit_actor_t(std::int32_t serial) : serial(serial) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "del_unit_actor"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial;
  double fade = 0.0;
};

// The hug starts at moment 1, or at the chain's start when moment 1 lies before it.
class begin_hug_so : public suborder_t {
 public:
  begin_hug_so(std::int32_t holder, std::int32_t partner) : holder(holder), partner(partner) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "begin_hug"; }
  std::vector<std::int32_t> serials() const override { return {holder, partner}; }

  std::int32_t holder;
  std::int32_t partner;
  // The hug starts without its approach.
  std::uint8_t at_once = 0;
};

}  // namespace velkor::battle::act
