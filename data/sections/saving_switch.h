#pragma once
// Whether the game may save regardless of a battle's ban: 0 off, 1 on. The battle console's
// "save" word flips it; the in-battle menus are allowed while it is on.
#include <cstdint>

namespace velkor::data {

int32_t& saving_switch();

}  // namespace velkor::data
