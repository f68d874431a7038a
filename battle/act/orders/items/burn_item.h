#pragma once
// A carried item burning at a unit: its icon pops up over the unit's cell at a timing point of
// the running action (3: moment 1, 6: moment 3). A unit pops the short motion, none the longer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/timing_suborder.h"

namespace velkor::battle::act {

template <int Timing>
class burn_item_t;

template <>
class burn_item_t<0> : public timing_suborder_t<0> {
 public:
  burn_item_t(std::int32_t serial, std::int32_t x, std::int32_t z, std::int32_t item_id, std::int32_t timing)
      : timing_suborder_t<0>(timing), serial(serial), x(x), z(z), item_id(item_id) {}
  std::string kind() const override { return "burn_item_t<" + std::to_string(timing) + ">"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
  void fire(Interface::interface_t& iface, const std::shared_ptr<driver::node_t>& wait) override;

  std::int32_t serial;
  std::int32_t x;
  std::int32_t z;
  std::int32_t item_id;
};

template <int Timing>
class burn_item_t : public burn_item_t<0> {
 public:
  burn_item_t(std::int32_t serial, std::int32_t x, std::int32_t z, std::int32_t item_id)
      : burn_item_t<0>(serial, x, z, item_id, Timing) {}
};

}  // namespace velkor::battle::act
