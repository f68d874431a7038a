#pragma once
// Where the player's companions go when a skill gathers them: into a formation by the player's
// facing or along a chain behind the player, or back to the places saved for them. The search
// moves units only while it runs and leaves every unit where it stood.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "battle/stratum/grid.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle {
class system_t;
}
namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

// The effect record's offset 32 that sends the companions back to their saved places.
inline constexpr std::int32_t kRestoreSavedPlaces = 0x220000fb;

struct companion_placement_t {
  std::int32_t facing = 0;
  std::int32_t x = 0;
  std::int32_t z = 0;
  friend bool operator==(const companion_placement_t&, const companion_placement_t&) = default;
};
// By companion serial.
using companion_placements_t = std::map<std::int32_t, companion_placement_t>;

// The chain formation's penalty for the k-th neighbour tried around the anchor.
extern const std::array<double, 8> kChainStepWeights;

// A cell a companion may take: walkable floor that no unit's area covers.
bool is_free_for_companion(const system_t& system, grid_point_t cell);

// One companion of the search: the unit, whether it still waits for a cell.
struct ring_placement_entry_t {
  std::shared_ptr<unit::unit_t> unit;
  bool pending = true;
};

// The free cell of Chebyshev rings 1 to 7 around the centre that lies nearest the reference
// (Manhattan; the first in row order on ties) takes the entry's unit with the facing; false and
// nothing changed when the rings have none.
bool place_in_ring_cell(system_t& system, ring_placement_entry_t& entry, std::int32_t facing,
                        grid_point_t reference, grid_point_t centre);

// Fills the placements (cleared first) for the player's companions by the record of kind 55;
// false only when a formation has no cells.
bool reposition_companions(companion_placements_t& placements, unit::unit_t& player,
                           const info::skillinf_t& record);

// The places saved for the companions of the current floor, by unit record id: {cell, facing}.
struct saved_place_t {
  stratum::grid_no cell = stratum::outside_grid;
  std::int32_t facing = 0;
};
bool has_saved_places();
std::optional<saved_place_t> find_saved_place(std::int32_t unit_id);
void store_saved_places(const std::map<std::int32_t, saved_place_t>& places);

// Set once companions were repositioned. It is the dungeon state's per-floor byte, which every
// floor change clears; the recall flag of the summons keeps flag C.
inline bool& repositioned_mark(data::dungeon_state_t& state) { return data::per_floor_flag(state); }

}  // namespace velkor::battle::logic
