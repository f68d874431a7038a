#pragma once
// A carried item burning at a unit, shown at one moment of the running action.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"

namespace velkor::battle::act {

template <int Timing>
class burn_item_t : public suborder_t {
 public:
  burn_item_t(std::int32_t serial, std::int32_t x, std::int32_t z, std::int32_t item_id)
      : serial(serial), x(x), z(z), item_id(item_id) {}
  std::string kind() const override { return "burn_item_t<" + std::to_string(Timing) + ">"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t timing = Timing;
  std::int32_t serial;
  std::int32_t x;
  std::int32_t z;
  std::int32_t item_id;
};

}  // namespace velkor::battle::act
