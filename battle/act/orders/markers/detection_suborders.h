#pragma once
// Suborders of what the map knows and shows: the detection flags changed, the markers reset
// over a set of objects, a lying object faded in or out, a unit's actor hidden.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle::act {

// Stores `flags` as the view's marker mode just before moment 1, ahead of everything hung there.
class update_detect_so : public suborder_t {
 public:
  explicit update_detect_so(std::uint32_t flags) : flags(flags) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "update_detect_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::uint32_t flags;
};

// At moment 1: the marker mode `flags` stored when `flag` is set, then the markers of `objects`
// reset.
class reset_marker_t : public suborder_t {
 public:
  reset_marker_t(std::uint32_t flags, std::vector<std::int32_t> objects)
      : flags(flags), objects(std::move(objects)) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "reset_marker"; }
  std::vector<std::int32_t> serials() const override { return objects; }

  std::uint8_t flag = 1;
  std::uint32_t flags;
  std::vector<std::int32_t> objects;
};

// A lying object fades in (with "sb050" when `sound`) or out at moment 1.
class ignite_actor_t : public suborder_t {
 public:
  ignite_actor_t(std::int32_t unit, bool fade_in, bool sound) : unit(unit), fade_in(fade_in), sound(sound) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "ignite_actor"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::int32_t unit;
  std::uint8_t fade_in;
  std::uint8_t sound;
};

// A unit's actor hidden at moment 1 under `owner`; with `renew` the owner is a new token the actor
// itself keeps, so the actor stays hidden as long as it lives.
class hide_actor_t : public suborder_t {
 public:
  explicit hide_actor_t(std::int32_t unit) : unit(unit) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "hide_actor"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::int32_t unit;
  std::weak_ptr<void> owner;
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 1;
  std::uint8_t renew = 1;
};

// The unit's floor marker stays hidden while `watch` lives, from 0.1 s before moment 1; nothing
// when the watch has gone before the action plays.
class hide_marker_t : public suborder_t {
 public:
  hide_marker_t(std::int32_t unit, std::weak_ptr<void> watch) : unit(unit), watch(std::move(watch)) {}
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "hide_marker"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::int32_t unit;
  std::weak_ptr<void> watch;
};

std::shared_ptr<hide_marker_t> make_hide_marker(std::int32_t unit, std::weak_ptr<void> watch);

}  // namespace velkor::battle::act
