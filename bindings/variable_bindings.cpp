/*
 * Gives scripts access to the script variables and to the separate table of global variables, and
 * lets them load a further script. Each function checks its arguments, turns the name into a C
 * string and numbers into the stored type, calls the store and returns how many results it pushed.
 * The closing tolua_isnoobj test in each check refuses surplus arguments.
 */
#include "bindings/variable_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "bindings/tolua_number.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "vlib/files/resource_names.h"

// Each binding tests all its arguments before it acts, in the shape tolua++ generates; the
// error leaves through longjmp, so nothing with a destructor lives in these frames.

namespace {

// tolua_tostring can give null, as it does for nil; the empty string keeps the lookups below from
// receiving a null pointer. The text belongs to Lua and stays valid here because the argument
// remains on the stack during the call.
const char* Name(lua_State* L, int index) {
  const char* text = tolua_tostring(L, index, nullptr);
  return text ? text : "";
}

// Uses find instead of operator[], since reading must not create an entry that HasGlobalVar would
// then report.
int32_t GlobalLow(const char* name) {
  const auto& table = GlobalVars();
  auto found = table.find(name);
  return found == table.end() ? 0 : found->second.low();
}

}  // namespace

int tolua_GetVar(lua_State* L) {
  CHECK_ARGS("GetVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, GetScriptVar(Name(L, 1)));
  return 1;
}

int tolua_GetVarF(lua_State* L) {
  CHECK_ARGS("GetVarF", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, GetScriptVarF(Name(L, 1)));
  return 1;
}

int tolua__GetVarB1st(lua_State* L) {
  CHECK_ARGS("_GetVarB1st", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, GetScriptVarPair(Name(L, 1)).first);
  return 1;
}

int tolua__GetVarB2nd(lua_State* L) {
  CHECK_ARGS("_GetVarB2nd", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, GetScriptVarPair(Name(L, 1)).second);
  return 1;
}

int tolua_SetVar(lua_State* L) {
  CHECK_ARGS("SetVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                           tolua_isnoobj(L, 3, &tolua_err));
  // The number is truncated and saturated: 2.9 becomes 2, -2.9 becomes -2 and 3000000000 becomes
  // 2147483647.
  SetScriptVar(Name(L, 1), ScriptNumberToInt32(tolua_tonumber(L, 2, 0)));
  return 0;
}

int tolua_SetVarF(lua_State* L) {
  CHECK_ARGS("SetVarF", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                            tolua_isnoobj(L, 3, &tolua_err));
  // The number is handed on without the integer conversion that SetVar makes, so its fraction is
  // kept up to this call.
  SetScriptVarF(Name(L, 1), tolua_tonumber(L, 2, 0));
  return 0;
}

// Both halves are written together; a script that wants to change one has to read the other first
// and pass it back.
int tolua__SetVarB(lua_State* L) {
  CHECK_ARGS("_SetVarB", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                             tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  SetScriptVarPair(Name(L, 1), ScriptNumberToInt32(tolua_tonumber(L, 2, 0)),
                   ScriptNumberToInt32(tolua_tonumber(L, 3, 0)));
  return 0;
}

int tolua_HasVar(lua_State* L) {
  CHECK_ARGS("HasVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, HasScriptVar(Name(L, 1)));
  return 1;
}

int tolua_EraseVar(lua_State* L) {
  CHECK_ARGS("EraseVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  EraseScriptVar(Name(L, 1));
  return 0;
}

int tolua_InitGlobalVar(lua_State* L) {
  CHECK_ARGS("InitGlobalVar", tolua_isnoobj(L, 1, &tolua_err));
  GlobalVars().clear();
  return 0;
}

int tolua_GetGlobalVar(lua_State* L) {
  CHECK_ARGS("GetGlobalVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // An absent variable reads as 0, the same as one that was set to 0; HasGlobalVar tells the two
  // apart.
  tolua_pushnumber(L, GlobalLow(Name(L, 1)));
  return 1;
}

int tolua_SetGlobalVar(lua_State* L) {
  CHECK_ARGS("SetGlobalVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 3, &tolua_err));
  // Replaces the whole cell: the number goes into the first word and the second becomes 0,
  // whatever it held before.
  GlobalVars()[Name(L, 1)] = ScriptVarCell::FromWords(ScriptNumberToInt32(tolua_tonumber(L, 2, 0)), 0);
  return 0;
}

int tolua_HasGlobalVar(lua_State* L) {
  CHECK_ARGS("HasGlobalVar", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushboolean(L, GlobalVars().count(Name(L, 1)) != 0);
  return 1;
}

int tolua__AddMemoryVerName(lua_State* L) {
  CHECK_ARGS("_AddMemoryVerName", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  AddGlobalVarName(Name(L, 1));
  return 0;
}

int tolua__include(lua_State* L) {
  CHECK_ARGS("_include", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // Without a script host the path is not even looked up and the script receives false.
  const bool loaded = LuaScript != nullptr && LoadScript(GetResourcePathA(6, Name(L, 1)));
  tolua_pushboolean(L, loaded);
  return 1;
}
