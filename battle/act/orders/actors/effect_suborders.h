#pragma once
// One-shot effects played while an order runs: at a unit, or as a skill-context effect.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// A one-shot effect at a unit: the unit's area as both rectangles in the usual case. `serial` is
// the unit hit, `first` the area the effect comes from and `second` the one it hits; the effect
// starts `delay` seconds after its time base, moment 8 when `flag` is set, else moment 1.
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
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "singly_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }
};

// An effect aimed at the centre of a unit's area, made when an attack's per-unit effect id is
// negative.
class effect_so : public suborder_t {
 public:
  effect_so(std::int32_t effect, std::int32_t kind_id, std::int32_t facing, std::int32_t serial,
            grid_rect_t area)
      : effect(effect), kind_id(kind_id), facing(facing), serial(serial), area(area) {}
  // At moment 8 when late, else moment 1, plus the offset; the centre is taken from `area` at
  // every run.
  void run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) override;
  std::string kind() const override { return "effect_so"; }
  std::vector<std::int32_t> serials() const override { return {serial}; }

  std::int32_t effect;
  std::int32_t kind_id;  // the unit's kind, for the skill context
  std::int32_t facing;
  std::int32_t serial;
  grid_rect_t area;
  double offset = 0.0;
  std::uint8_t late = 0;
};

}  // namespace velkor::battle::act
