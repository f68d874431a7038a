/*
 * Creates units for tests from a race and a cell. Both helpers go through one template, which
 * takes the next serial of the system, looks up the race's record, builds the unit and enters it
 * in the unit map under its serial. They differ only in the unit class, its argument struct and
 * the type bits.
 */
#pragma once
// Enemies and companions made at a cell of the running battle and entered in its unit map.
#include <cstdint>
#include <memory>

#include "battle/core/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "vlib/records/info_lookups.h"

namespace rules_test {

template <class Unit, class Args>
std::shared_ptr<Unit> AddNpc(velkor::battle::system_t& system, std::int32_t race,
                             velkor::battle::grid_point_t cell, std::int32_t type) {
  Args args;
  args.owner = &system;
  args.serial = velkor::battle::unit::take_serial(*system.next_serial);
  args.info = velkor::info::find_unitinf(race);
  args.cell = cell;
  args.type = type;
  auto unit = std::make_shared<Unit>(args);
  // The area is one cell whatever the race; a test that needs a larger unit has to widen it
  // afterwards.
  unit->area = {cell.x, cell.z, cell.x + 1, cell.z + 1};
  // The map shares ownership with the caller, so the unit lives on when the returned pointer is
  // dropped.
  system.units[unit->serial] = unit;
  return unit;
}

// An enemy of the enemy side that carries nothing.
inline std::shared_ptr<velkor::battle::unit::enemy_unit_t> AddEnemy(velkor::battle::system_t& system,
                                                                    std::int32_t race,
                                                                    velkor::battle::grid_point_t cell) {
  return AddNpc<velkor::battle::unit::enemy_unit_t, velkor::battle::unit::enemy_args_t>(system, race, cell,
                                                                                        0x300);
}

// This helper makes no entry in valet_order; a test that walks the party has to add the unit there
// itself.
inline std::shared_ptr<velkor::battle::unit::valet_unit_t> AddValet(velkor::battle::system_t& system,
                                                                    std::int32_t race,
                                                                    velkor::battle::grid_point_t cell) {
  return AddNpc<velkor::battle::unit::valet_unit_t, velkor::battle::unit::valet_args_t>(system, race, cell,
                                                                                        0x02);
}

}  // namespace rules_test
