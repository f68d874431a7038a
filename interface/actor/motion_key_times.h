#pragma once
// The five times an action reads of its user's motion: the start, the blow, the end of the hit,
// and twice the end of the motion.
#include <array>

#include "puppet/table/anime_records.h"

namespace velkor::Interface {

// A motion whose last part never ends (a pose held after its one pass) ends, for the action,
// where that part begins: an endless end would hold the action, and the battle, for ever.
std::array<double, 5> motion_key_times(const puppet::implement_t::anime_inf_t& motion);

}  // namespace velkor::Interface
