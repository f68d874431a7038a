/*
 * Binds scripts to the process that plays the scenario. Waits, skips and curtains are passed on
 * with their times as doubles. The cancel label and flag live in the script process, which is
 * looked up afresh on each call; without one, setting is ignored and queries answer nil or false.
 */
#include "bindings/scenario_process_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "script/process/script_holds.h"
#include "script/script_process.h"

int tolua__wait(lua_State* L) {
  // The third argument may be left out and then reads false; the other two are required.
  CHECK_ARGS("_wait", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                          tolua_isboolean(L, 3, 1, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // The state from WaitForScript goes back to the script as a number.
  const int state = WaitForScript(TextArgument(L, 1), tolua_tonumber(L, 2, 0), tolua_toboolean(L, 3, 0) != 0);
  tolua_pushnumber(L, state);
  return 1;
}

int tolua__strict_wait(lua_State* L) {
  CHECK_ARGS("_strict_wait", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 3, &tolua_err));
  StrictWaitForScript(tolua_tonumber(L, 1, 0), tolua_toboolean(L, 2, 0) != 0);
  return 0;
}

int tolua__skip(lua_State* L) {
  CHECK_ARGS("_skip", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  SkipScene(tolua_tonumber(L, 1, 0));
  return 0;
}

int tolua__curtain(lua_State* L) {
  CHECK_ARGS("_curtain", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                             tolua_isnoobj(L, 3, &tolua_err));
  StartCurtain(tolua_toboolean(L, 1, 0) != 0, tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua__SetCancelLabel(lua_State* L) {
  CHECK_ARGS("_SetCancelLabel", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  CScriptProcess* script = FindScriptProcess();
  if (!script) return 0;
  const char* label = TextArgument(L, 1);
  // An empty label removes the label and also drops the flag, so _IsCancelInput answers false
  // again. Setting a new label leaves the flag as it was.
  if (label[0] == '\0') {
    script->cancel_label.clear();
    script->cancel_flag = false;
  } else {
    script->cancel_label = label;
  }
  return 0;
}

int tolua__GetCancelLabel(lua_State* L) {
  CHECK_ARGS("_GetCancelLabel", tolua_isnoobj(L, 1, &tolua_err));
  CScriptProcess* script = FindScriptProcess();
  // No process and no label both give nil. In Lua an empty string counts as true, so nil is what
  // lets a script test the result directly.
  if (!script || script->cancel_label.empty()) {
    lua_pushnil(L);
  } else {
    tolua_pushstring(L, script->cancel_label.c_str());
  }
  return 1;
}

int tolua__IsCancelInput(lua_State* L) {
  CHECK_ARGS("_IsCancelInput", tolua_isnoobj(L, 1, &tolua_err));
  CScriptProcess* script = FindScriptProcess();
  // Reading does not reset the flag, so repeated calls agree until something else changes it.
  tolua_pushboolean(L, script && script->cancel_flag);
  return 1;
}

int tolua__FromStartScript(lua_State* L) {
  CHECK_ARGS("_FromStartScript", tolua_isnoobj(L, 1, &tolua_err));
  RequestGameScriptRestart();
  return 0;
}

int tolua_InterruptSkip(lua_State* L) {
  CHECK_ARGS("InterruptSkip", tolua_isnoobj(L, 1, &tolua_err));
  InterruptFastRerun();
  return 0;
}
