#pragma once
// One-shot effects played while an order runs: at a unit, or as a skill-context effect.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// A one-shot effect at a unit: the unit's area as both rectangles in the usual case.
struct singly_effect_t {
  std::int32_t effect;
  std::int32_t serial;
  grid_rect_t first;
  grid_rect_t second;
  double delay;
  bool flag;
};

class singly_so : public suborder_t, public singly_effect_t {
 public:
  singly_so(std::int32_t effect, std::int32_t serial, grid_rect_t first, grid_rect_t second, double delay,
            bool flag)
      : singly_effect_t{effect, serial, first, second, delay, flag} {}
  std::string kind() const override { return "singly_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

class effect_so : public suborder_t {
 public:
  effect_so(std::int32_t effect, std::int32_t kind_id, std::int32_t facing, std::int32_t serial,
            grid_rect_t area)
      : effect(effect), kind_id(kind_id), facing(facing), serial(serial), area(area) {}
  std::string kind() const override { return "effect_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t effect;
  std::int32_t kind_id;  // the unit's kind, for the skill context
  std::int32_t facing;
  std::int32_t serial;
  grid_rect_t area;
};

}  // namespace velkor::battle::act
