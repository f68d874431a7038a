#pragma once
// Orders and suborders that change what the view shows of units and floor objects: actors hidden
// and shown under an owner's request, held objects released, and the floor markers.
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/views/show_hide_suborders.h"
#include "battle/act/toppable.h"

namespace velkor::battle::act {

// Hides a unit's actor; the owner keys the request in the actor's show/hide stack.
class hide_t : public toppable_t {
 public:
  hide_t(std::weak_ptr<void> owner, double duration, std::int32_t unit, std::int32_t mode,
         std::uint8_t option_a)
      : owner(std::move(owner)), duration(duration), unit(unit), mode(mode), option_a(option_a) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "hide"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::weak_ptr<void> owner;
  double duration;
  std::int32_t unit;
  std::int32_t mode;
  std::uint8_t option_a;
  std::uint8_t option_b = 0;
};

class show_t : public toppable_t {
 public:
  show_t(std::weak_ptr<void> owner, std::int32_t unit, std::int32_t mode, std::uint8_t option_a)
      : owner(std::move(owner)), unit(unit), mode(mode), option_a(option_a) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "show"; }
  std::vector<std::int32_t> serials() const override { return {unit}; }

  std::weak_ptr<void> owner;
  std::int32_t unit;
  std::int32_t mode;
  std::uint8_t option_a;
  std::uint8_t option_b = 0;
};

// A discard that releases its objects a while after the previous order.
class waited_discard_t : public discard_t {
 public:
  waited_discard_t(std::int32_t serial, std::shared_ptr<void> value, double delay)
      : discard_t(serial, std::move(value)), delay(delay) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "waited_discard"; }

  double delay;
};

// Sets the view's marker mode when asked, then re-evaluates the floor markers.
class upd_marker_t : public toppable_t {
 public:
  upd_marker_t(std::uint8_t set_state, std::int32_t state, std::uint8_t force)
      : set_state(set_state), state(state), force(force) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "upd_marker"; }
  std::vector<std::int32_t> serials() const override { return {subject}; }

  std::uint8_t set_state;
  std::int32_t state;
  std::uint8_t force;
};

// Hides the listed actors: (unit, opacity, owner) each; the owner keys each request, and an
// entry whose owner has gone is passed over.
class hides_t : public toppable_t {
 public:
  using entry_t = std::tuple<std::int32_t, double, std::weak_ptr<void>>;
  hides_t(std::vector<entry_t>&& entries, std::uint8_t immediate)
      : entries(std::move(entries)), immediate(immediate) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "hides"; }
  std::vector<std::int32_t> serials() const override {
    std::vector<std::int32_t> out;
    for (const entry_t& entry : entries) out.push_back(std::get<0>(entry));
    return out;
  }

  std::vector<entry_t> entries;
  std::uint8_t immediate;
};

class marker_blind_t : public toppable_t {
 public:
  explicit marker_blind_t(std::uint8_t blind) : blind(blind) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "marker_blind"; }
  std::vector<std::int32_t> serials() const override { return {subject}; }

  std::uint8_t blind;
};

// The units and floor objects listed among the floor markers from now on.
class marker_t : public toppable_t {
 public:
  explicit marker_t(std::pmr::set<std::int32_t>&& markers)
      : markers(std::move(markers)), size(this->markers.size()) {}
  node_ptr execute(Interface::interface_t* iface, driver::has_push_t& previous) override;
  std::string kind() const override { return "marker"; }
  std::vector<std::int32_t> serials() const override { return {markers.begin(), markers.end()}; }

  std::pmr::set<std::int32_t> markers;
  std::size_t size;
};

// The units whose floor markers change; early ones change at the motion's first moment.
class marker_so : public suborder_t {
 public:
  marker_so(std::pmr::set<std::int32_t>&& markers, std::uint8_t early)
      : markers(std::move(markers)), early(early) {}
  // At moment 1 when early, else at moment 6.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "marker_so"; }
  std::vector<std::int32_t> serials() const override { return {markers.begin(), markers.end()}; }

  std::pmr::set<std::int32_t> markers;
  std::uint8_t early;
};

class marker_blind_so : public suborder_t {
 public:
  explicit marker_blind_so(std::uint8_t blind) : blind(blind) {}
  // At moment 6.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "marker_blind_so"; }
  std::vector<std::int32_t> serials() const override { return {}; }

  std::uint8_t blind;
};

}  // namespace velkor::battle::act
