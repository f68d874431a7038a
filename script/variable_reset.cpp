/*
 * Clears the script variables before LoadMemoryVars fills them, then calls the Lua function
 * "initialized" with reset_game_data. keep_game_data only prevents ResetGameData; the script still
 * receives true.
 */
#include "script/variable_reset.h"

#include <vector>

#include "data/sections/game_data_reset.h"
#include "lua/lua.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "script/scenario_state.h"
#include "script/scenario_reset.h"

void ResetScriptVariables(bool reset_game_data, bool keep_game_data) {
  InitScript();
  ClearScriptVars();
  LoadMemoryVars();
  lua_State* state = LuaScript ? LuaScript->state : nullptr;
  if (state) lua_gc(state, LUA_GCCOLLECT, 0);
  if (reset_game_data && !keep_game_data) ResetGameData();
  const std::vector<ScriptValue> arguments{ScriptValue::Boolean(reset_game_data)};
  ScriptCallRequest request;
  request.name = "initialized";
  request.arguments = &arguments;
  CallLuaFunction(request);
  // Fetched again because the script that just ran may have changed LuaScript.
  state = LuaScript ? LuaScript->state : nullptr;
  if (state) lua_gc(state, LUA_GCCOLLECT, 0);
}
