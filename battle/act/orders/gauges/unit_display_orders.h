#pragma once
// Top-level orders that change how a unit is displayed: footer bar, sound and speech, HP gauge
// and pop-up, scope, a companion's turn value, and the consumed-value display.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/gauges/gauge_orders.h"
#include "battle/act/order.h"
#include "battle/act/toppable.h"
#include "battle/stratum/grid.h"
#include "device/sound/sound_voice.h"

namespace velkor::battle::act {

using shared_text_t = std::shared_ptr<const std::string>;

// An order about one target unit.
class target_order_t : public toppable_t, public has_target_t {
 public:
  std::vector<std::int32_t> serials() const override { return {target}; }
};

class footer_t : public target_order_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "footer"; }

  shared_text_t text;
};

class se_speak_t : public target_order_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "se_speak"; }

  shared_text_t sound;
  std::vector<sound::voice_t> voices;
};

// The darkened scope around the player, of `size`, held while `holder` lives.
class scope_t : public toppable_t {
 public:
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "scope"; }
  std::vector<std::int32_t> serials() const override { return {subject}; }

  std::int32_t size = 0;
  std::weak_ptr<unsigned int> holder;
  std::uint8_t mode = 0;
};

// The player's sight hole changes inside the running action: the scope value and the shared
// sight value it belongs to.
class scope_so : public suborder_t {
 public:
  // At moment 6.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "scope_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::int32_t value = 0;
  std::weak_ptr<unsigned int> counter;
  std::uint8_t flag = 0;
};

// What a use consumed, shown at the action's moment 0: each value only when set (NaN or the
// smallest int means unset), and the cues it raised a quarter second after moment 3.
class show_consumed_t : public suborder_t {
 public:
  explicit show_consumed_t(std::int32_t unit) : unit(unit) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "show_consumed"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  static constexpr std::int32_t unset = std::numeric_limits<std::int32_t>::min();

  std::int32_t unit;
  double hp = std::numeric_limits<double>::quiet_NaN();
  std::int32_t mp = unset;
  std::int32_t tp = unset;
  float dp = std::numeric_limits<float>::quiet_NaN();
  double max_hp = std::numeric_limits<double>::quiet_NaN();
  std::int32_t max_mp = unset;
  std::int32_t max_tp = unset;
  float max_dp = std::numeric_limits<float>::quiet_NaN();
  std::shared_ptr<std::vector<sound::voice_t>> cues;
};

}  // namespace velkor::battle::act
