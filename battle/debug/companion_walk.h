#pragma once
// The console's operations on every companion on the floor: a walk over the battle's companion
// order that only its outermost level may tidy, and the four per-companion test commands.
#include <functional>

#include "scene/driver/driver.h"

namespace velkor::battle {

class system_t;
class main_t;
namespace unit {
class unit_t;
class valet_unit_t;
}

// Each live companion in order. Expired entries are erased only by the outermost walk, so an
// operation may start another walk.
void for_each_companion(system_t& system, const std::function<void(unit::valet_unit_t&)>& operation);

// Ended conditions are dropped and their change is played.
void refresh_conditions(system_t& system, unit::unit_t& unit);
void refresh_companion(system_t& system, unit::valet_unit_t& valet);
// The companion record's level becomes 99 (within the companions' limit); the level display is
// pushed onto `where`.
void raise_companion_level(system_t& system, unit::valet_unit_t& valet, driver::has_push_t& where);
void set_companion_hp_one(system_t& system, unit::valet_unit_t& valet);
void fill_companion_hp(system_t& system, unit::valet_unit_t& valet);

}  // namespace velkor::battle
