/*
 * Places units and items on the battle floor for scripts. The bindings check and convert
 * arguments, then call the placement functions, which get no battle pointer from here. Adding any
 * unit answers with a number, the two calls for the selected item with a boolean.
 */
#include "bindings/battle_objects_bindings.h"

#include <tolua++.h>

#include "battle/core/placement/script_placements.h"
#include "bindings/argument_checks.h"

namespace battle = velkor::battle;

// The last two numbers are read and have no effect.
int tolua__BTL_AddAnyUnit(lua_State* L) {
  // The 0 given to tolua_isnumber means that an argument may not be left out, so a script has to
  // pass all eight numbers. tolua_isnoobj at position 9 refuses a ninth.
  CHECK_ARGS("_BTL_AddAnyUnit", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                    tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                    tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                                    tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isnumber(L, 8, 0, &tolua_err) &&
                                    tolua_isnoobj(L, 9, &tolua_err));
  tolua_pushnumber(L, battle::add_any_unit(IntegerArgument(L, 1), IntegerArgument(L, 2), IntegerArgument(L, 3),
                                           IntegerArgument(L, 4), IntegerArgument(L, 5), IntegerArgument(L, 6)));
  return 1;
}

int tolua__BTL_AddSelectItem(lua_State* L) {
  CHECK_ARGS("_BTL_AddSelectItem", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                       tolua_isnoobj(L, 3, &tolua_err));
  tolua_pushboolean(L, battle::add_selected_item(IntegerArgument(L, 1), IntegerArgument(L, 2)));
  return 1;
}

int tolua__BTL_CarryEnemy(lua_State* L) {
  CHECK_ARGS("_BTL_CarryEnemy", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, battle::carry_selected_item(IntegerArgument(L, 1)));
  return 1;
}
