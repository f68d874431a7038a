/*
 * Puts items on the floor of the running battle. Both calls hand the work to the battle object and
 * differ in their answer: the initial item gives a boolean, the reward item a number. Without a
 * battle these are false and 0.
 */
#include "bindings/battle_item_bindings.h"

#include <tolua++.h>

#include "battle/core/system.h"
#include "bindings/argument_checks.h"

namespace battle = velkor::battle;

int tolua_BTL_AddInitialItem(lua_State* L) {
  CHECK_ARGS("BTL_AddInitialItem", tolua_isnoobj(L, 1, &tolua_err));
  battle::system_t* system = battle::current_system();
  tolua_pushboolean(L, system != nullptr && system->add_initial_item(false));
  return 1;
}

int tolua__BTL_AddRewardItem(lua_State* L) {
  CHECK_ARGS("_BTL_AddRewardItem", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                       tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                       tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isboolean(L, 6, 0, &tolua_err) &&
                                       tolua_isnoobj(L, 7, &tolua_err));
  battle::system_t* system = battle::current_system();
  // This 0 is what the script gets when no battle runs.
  std::int32_t result = 0;
  if (system != nullptr) {
    const battle::grid_point_t point{GridCoordinateArgument(L, 1), GridCoordinateArgument(L, 2)};
    // The fourth argument is a real number narrowed to float; the third and fifth are whole
    // numbers. Arguments 1 and 2 form the grid point.
    result = system->add_reward_item(point, IntegerArgument(L, 3), ScriptNumberToFloat(tolua_tonumber(L, 4, 0)),
                                     IntegerArgument(L, 5), tolua_toboolean(L, 6, 0) != 0);
  }
  tolua_pushnumber(L, result);
  return 1;
}
