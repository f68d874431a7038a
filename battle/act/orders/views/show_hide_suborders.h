#pragma once
// Show and hide requests on units' actors at a timing point of the running action. Each item's
// owner keys its request in the actor's show/hide stack; an owner already gone asks nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/timing_suborder.h"

namespace velkor::battle::act {

template <class Item>
class show_hide_so : public timing_suborder_t<0> {
 public:
  // option_a: the change happens at once instead of fading; option_b: the fade option that stays
  // on the actor after this request.
  show_hide_so(std::vector<Item>&& items, bool option_a, bool option_b, std::int32_t level, std::int32_t timing)
      : timing_suborder_t<0>(timing), items(std::move(items)), option_a(option_a), option_b(option_b), level(level) {}
  std::vector<std::int32_t> serials() const override {
    std::vector<std::int32_t> out;
    for (const Item& item : items) out.push_back(std::get<0>(item));
    return out;
  }

  std::vector<Item> items;
  bool option_a;
  bool option_b;
  std::int32_t level;
};

template <int Timing>
class shows_so;

// (unit, owner)
template <>
class shows_so<0> : public show_hide_so<std::pair<std::int32_t, std::weak_ptr<void>>> {
 public:
  using entry_t = std::pair<std::int32_t, std::weak_ptr<void>>;
  using show_hide_so::show_hide_so;
  std::string kind() const override { return "shows_" + std::to_string(timing); }
  // A show request always asks for full opacity.
  void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) override;
};

template <int Timing>
class shows_so : public shows_so<0> {
 public:
  shows_so(std::vector<entry_t>&& items, bool option_a, bool option_b, std::int32_t level)
      : shows_so<0>(std::move(items), option_a, option_b, level, Timing) {}
};

template <int Timing>
class hides_so;

// (unit, opacity, owner)
template <>
class hides_so<0> : public show_hide_so<std::tuple<std::int32_t, double, std::weak_ptr<void>>> {
 public:
  using entry_t = std::tuple<std::int32_t, double, std::weak_ptr<void>>;
  using show_hide_so::show_hide_so;
  std::string kind() const override { return "hides_" + std::to_string(timing); }
  void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) override;
};

template <int Timing>
class hides_so : public hides_so<0> {
 public:
  hides_so(std::vector<entry_t>&& items, bool option_a, bool option_b, std::int32_t level)
      : hides_so<0>(std::move(items), option_a, option_b, level, Timing) {}
};

}  // namespace velkor::battle::act
