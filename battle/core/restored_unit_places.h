#pragma once
// Which saved units a restore makes, decided from their property objects and the rebuilt floor
// before any unit is made: a battle refused whole has then changed nothing.
#include <cstddef>
#include <vector>

#include "vlib/tree/packed_value.h"

namespace velkor::battle {

class system_t;

struct restored_unit_places_t {
  // The unit objects to make, in their saved order.
  std::vector<const packed_node_t*> kept;
  // Those left out for where they stand or for being a second player.
  std::size_t left_out = 0;
  bool has_player = false;
};

// One player; every unit on floor cells inside the grid; no two units on one cell but a holder
// and the unit it holds, or a fixed object and a unit that passes over fixed objects. A unit
// against these rules is left out, as is one whose race has no information record.
restored_unit_places_t plan_restored_units(const system_t& system, const packed_node_t::array_t& elements);

}  // namespace velkor::battle
