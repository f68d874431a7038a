#pragma once
// The battle's shortcut list: no side panels but the balloon, and the list as its first menu.
#include <cstdint>

#include "camp/facility/facilitator.h"

namespace velkor::camp {

class shortcut_t : public facilitator_t {
 public:
  shortcut_t(uint16_t word, int32_t argument) : facilitator_t(false, false), word(word), argument(argument) {}

  // Opens the shortcut list menu (made with the menus).
  void open(system_t& system) override;

  uint16_t word;
  int32_t argument;  // handed to the list
};

}  // namespace velkor::camp
