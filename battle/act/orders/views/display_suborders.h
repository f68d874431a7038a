#pragma once
// Suborders that change what the view shows of units while an action's motion runs: a marker,
// an HP gauge, actors shown (show_hide_suborders.h) or erased, and a screen shake.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/views/show_hide_suborders.h"

namespace velkor::battle::act {

// The floor's detection marks brought up to the marker mode: `serial` is the mode word, stored
// first when `shown` is set; `flag` forces the marks to be applied again. The refresh runs at
// moment 1, or `time` seconds after moment 8 when a time is given.
class update_marker_t : public suborder_t {
 public:
  update_marker_t(std::int32_t serial, std::uint8_t flag) : serial(serial), flag(flag) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "update_marker"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::uint8_t shown = 1;
  std::int32_t serial;
  std::uint8_t flag;
  double time = std::numeric_limits<double>::quiet_NaN();
};

// The footer bar under an actor shows the text, at the motion's last moment.
class footer_so : public suborder_t {
 public:
  footer_so(std::int32_t serial, std::shared_ptr<const std::string> text)
      : serial(serial), text(std::move(text)) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "footer_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t serial;
  std::shared_ptr<const std::string> text;
};

// A unit's HP at moment 8, or at once: the player's gauge (bit 0 of `target`, which wins) or a
// companion's panel (bit 1), and the unit's footer either way with `extra`.
class show_hp_t : public suborder_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "show_hp"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::uint8_t target = 0;
  std::int32_t serial = 0;
  double hp = 0.0;
  double max_hp = 0.0;
  std::int32_t extra = 0;
  std::uint8_t immediate = 0;
};

// Every target's actor goes once the hold is dropped, at moment 6 when `flag` (late) is set, else at
// moment 1; `value` is the size of a smoke puff before each, 0 for none.
class erase_actors_t : public suborder_t {
 public:
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "erase_actors"; }
  std::vector<std::int32_t> serials() const override { return targets; }

  std::vector<std::int32_t> targets;
  std::shared_ptr<void> hold;
  std::uint8_t flag = 0;
  std::int32_t value = 0;
};

// A camera shake of `length` seconds from moment 6 (`flag` set) or moment 1, started `lead`
// lengths early.
class shake_so : public suborder_t {
 public:
  shake_so(double strength, std::uint8_t flag, double length)
      : strength(strength), flag(flag), length(length) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "shake"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  double strength;
  std::uint8_t flag;
  double length;
  double lead = 0.0;
};

// The order builders' form: the values in the order the shake keeps them.
std::shared_ptr<shake_so> make_shake_so(double strength, double length, std::uint8_t late, double lead);

}  // namespace velkor::battle::act
