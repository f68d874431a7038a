#pragma once
// What a footer shows of a unit's hit points: the gauge's percent and the number under it.
#include <cstdint>

namespace velkor::Interface {

struct footer_hp_shown_t {
  std::int32_t percent = 0;
  std::int32_t number = 0;
};

// A maximum below 1 counts as 1; hit points below 1 (or not a number) show an empty gauge and 0,
// and never more than the maximum.
footer_hp_shown_t footer_hp_shown(double max_hp, double hp);

}  // namespace velkor::Interface
