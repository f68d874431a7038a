/*
 * Puts the player and the party on the floor and reports the player's cell and direction.
 * Placement first settles which character is played, then turns script coordinates into a grid
 * point, tests the cell, places the player and settles the party. A failure at any of these steps
 * makes the answer false.
 */
#include "bindings/battle_placement_bindings.h"

#include <tolua++.h>

#include "battle/core/battle_queries.h"
#include "battle/core/placement/script_cells.h"
#include "battle/core/system.h"
#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"

namespace battle = velkor::battle;

namespace {

// Script coordinates are two cells short of the grid's; the invalid coordinate stays.
std::int32_t grid_coordinate(std::int32_t script) {
  // Script cell 0 is grid cell 2, and 5 is 7. The sum is done unsigned because signed overflow is
  // undefined. Shifting the invalid coordinate would make it miss the later comparisons with
  // kInvalidCoordinate.
  return script == battle::kInvalidCoordinate ? script : static_cast<std::int32_t>(static_cast<std::uint32_t>(script) + 2u);
}

}  // namespace

int tolua__BTL_SetPlayer(lua_State* L) {
  CHECK_ARGS("_BTL_SetPlayer", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                   tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  const std::vector<std::int32_t>& ints = velkor::data::ivalues();
  std::int32_t player_id = ints.empty() ? 0 : ints[0];
  const std::set<std::int32_t>& entered = velkor::data::entered_players();
  if (entered.count(player_id) == 0) {
    // A player who has not entered is replaced by the lowest entered id, since the set is ordered:
    // with 7 stored and 2 and 5 entered, 2 is chosen. The choice is stored in slot 0 at once and
    // stays there even if the placement fails.
    player_id = entered.empty() ? 0 : *entered.begin();
    velkor::data::set_ivalue(0, player_id);
    if (entered.empty()) {
      tolua_pushboolean(L, false);
      return 1;
    }
  }
  battle::system_t* system = battle::current_system();
  bool placed = false;
  if (system != nullptr) {
    const battle::grid_point_t point = system->player_point(
        {grid_coordinate(IntegerArgument(L, 1)), grid_coordinate(IntegerArgument(L, 2))});
    // The placement itself takes the cell unchecked; an unknown id or a floor without rooms
    // fails there.
    const velkor::info::unitinf_t* record = velkor::info::find_unitinf(player_id);
    // The cell is tested only with a known record and two valid coordinates; the order matters
    // because the test dereferences record.
    const bool refused = record != nullptr && point.x != battle::kInvalidCoordinate &&
                         point.z != battle::kInvalidCoordinate &&
                         !battle::script_cell_is_free(*system, *record, point, "_BTL_SetPlayer", true);
    battle::set_player_result_t result;
    if (!refused) result = system->set_player(player_id, point, IntegerArgument(L, 3), true);
    if (result.ok) {
      // Needs the handle and valets of a successful placement, so it must come after set_player.
      system->settle_party(result.handle, result.valets);
      placed = true;
    }
  }
  tolua_pushboolean(L, placed);
  return 1;
}

INT_BINDING_0(BTL_GetPlayerX, battle::player_script_x(battle::current_system()))
INT_BINDING_0(BTL_GetPlayerZ, battle::player_script_z(battle::current_system()))
INT_BINDING_0(BTL_GetPlayerDir, battle::player_direction(battle::current_system()))
