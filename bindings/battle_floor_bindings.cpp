/*
 * Lets scripts pick, query and load battle floors. The starting floor, the lookups and the names
 * come from free functions that get no battle object from here, so this layer puts no condition on
 * a running battle. The two stratum loads do need one and answer false without it. Text results go
 * back through push_text.
 */
#include "bindings/battle_floor_bindings.h"

#include <tolua++.h>

#include <string>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle_records/drop_records.h"
#include "lua/script_variables.h"
#include "bindings/argument_checks.h"

namespace battle = velkor::battle;

namespace {

// The length is passed explicitly, so a zero byte inside the text does not cut it short. Lua makes
// its own copy, so the text may be a temporary that dies after the call.
void push_text(lua_State* L, const velkor::string_t& text) { lua_pushlstring(L, text.c_str(), text.length()); }

}  // namespace

int tolua__BTL_InitFloor(lua_State* L) {
  CHECK_ARGS("_BTL_InitFloor", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                   tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isboolean(L, 4, 0, &tolua_err) &&
                                   tolua_isnoobj(L, 5, &tolua_err));
  // The script gets the number init_floor returns, not a success flag. Any non-zero boolean value
  // from tolua counts as true.
  tolua_pushnumber(L, battle::init_floor(IntegerArgument(L, 1), IntegerArgument(L, 2), IntegerArgument(L, 3),
                                         tolua_toboolean(L, 4, 0) != 0));
  return 1;
}

int tolua_BTL_FindEntryFloorSerial(lua_State* L) {
  CHECK_ARGS("BTL_FindEntryFloorSerial", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, battle::find_entry_floor(IntegerArgument(L, 1)));
  return 1;
}

int tolua__BTL_GetTerrain(lua_State* L) {
  CHECK_ARGS("_BTL_GetTerrain", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, battle::get_terrain_id(IntegerArgument(L, 1)));
  return 1;
}

int tolua__BTL_GetFloorName(lua_State* L) {
  CHECK_ARGS("_BTL_GetFloorName", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  push_text(L, battle::get_floor_name(IntegerArgument(L, 1)));
  return 1;
}

int tolua__BTL_GetFloorNameEx(lua_State* L) {
  CHECK_ARGS("_BTL_GetFloorNameEx", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  push_text(L, battle::get_floor_name_ex(IntegerArgument(L, 1)));
  return 1;
}

// The names follow the script's "Difficulty" as it stands, battle or none.
int tolua_BTL_GetDropInfName(lua_State* L) {
  CHECK_ARGS("BTL_GetDropInfName", tolua_isnoobj(L, 1, &tolua_err));
  push_text(L, velkor::info::drop_tables_name(GetScriptVar("Difficulty")));
  return 1;
}

int tolua__Btl_GetOppositeDir(lua_State* L) {
  CHECK_ARGS("_Btl_GetOppositeDir", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                        tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // The three whole numbers keep the script's order, and the direction comes back as a number.
  tolua_pushnumber(L, battle::opposite_dir(IntegerArgument(L, 1), IntegerArgument(L, 2), IntegerArgument(L, 3)));
  return 1;
}

int tolua__BTL_NextFloor(lua_State* L) {
  CHECK_ARGS("_BTL_NextFloor", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                   tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isboolean(L, 4, 0, &tolua_err) &&
                                   tolua_isnoobj(L, 5, &tolua_err));
  // next_floor is called on the class and not on an object, so there is no battle pointer to test
  // here, unlike in the stratum loads below. Its first three booleans pass on in the script's
  // order.
  tolua_pushboolean(L, battle::system_t::next_floor(tolua_toboolean(L, 1, 0) != 0, tolua_toboolean(L, 2, 0) != 0,
                                                    tolua_toboolean(L, 3, 0) != 0));
  return 1;
}

int tolua__BTL_LoadStratum(lua_State* L) {
  CHECK_ARGS("_BTL_LoadStratum", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  battle::system_t* system = battle::current_system();
  // Without a battle the right side is not evaluated and the script gets false; otherwise it gets
  // load_stratum's own answer.
  tolua_pushboolean(L, system != nullptr && system->load_stratum(tolua_toboolean(L, 1, 0) != 0));
  return 1;
}

int tolua__BTL_LoadRawStratum(lua_State* L) {
  CHECK_ARGS("_BTL_LoadRawStratum", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                        tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  battle::system_t* system = battle::current_system();
  // Stays false when no battle runs, so the script still gets one boolean.
  bool built = false;
  if (system != nullptr) {
    const std::string name = TextArgument(L, 2);
    // The script's number goes in second place and its text third; the 0 in front and the 2 after
    // the text are fixed here and cannot be chosen by a script. The script's boolean comes last.
    built = system->load_raw_stratum(0, IntegerArgument(L, 1), name, 2, tolua_toboolean(L, 3, 0) != 0);
  }
  tolua_pushboolean(L, built);
  return 1;
}
