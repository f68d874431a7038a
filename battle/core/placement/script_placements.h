#pragma once
// What scripts put on the floor of the current battle: any object named by a unit information
// id, and a copy of the game data's selected item. Script coordinates leave out the floor's
// two border cells; 0x80000000 stays "no position". A cell the script gives is used only when
// the object may stand there (script_cells.h).
#include <cstdint>

namespace velkor::battle {

// The serial of the new unit or floor object; 0 without a battle, for an unknown id, for
// information kinds 0 and 2, for a given cell that is refused, and when no place is found even
// next to the player.
std::int32_t add_any_unit(std::int32_t race, std::int32_t x, std::int32_t z, std::int32_t dir, std::int32_t value,
                          std::int32_t options);
// True when a floor item was made from a copy of the selection; the selection stays. A given
// cell that is refused makes nothing.
bool add_selected_item(std::int32_t x, std::int32_t z);
// True when the enemy of the serial took a copy of the selection to carry, which ends the
// selection. Only a boss (bit 0x200 of its type) carries more than one item.
bool carry_selected_item(std::int32_t serial);

}  // namespace velkor::battle
