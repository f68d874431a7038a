#include "data/items/storage_settings.h"

#include "data/script_bodies/variable_bodies.h"
#include "lua/lua.h"
#include "lua/script_host.h"

namespace velkor::data {
namespace {

storage_settings_t cached_settings;
bool ask_again = true;

int RaiseArgument(lua_State* state) {
  lua_settop(state, 1);
  return lua_error(state);
}

}  // namespace

lua::call_result_t call_storage_settings(lua_State* state) {
  if (state == nullptr) return lua::call_result_t();
  lua::call_t call(state);
  if (lua::push_global(state, "DAT_GetStorageSettings", 0) != 0) {
    // The look-up's error is raised again inside the call, so it ends as any failed call does.
    lua_pushcfunction(state, RaiseArgument);
    lua_insert(state, -2);
  }
  return call.call();
}

storage_settings_t get_storage_settings() {
  if (!ask_again) return cached_settings;
  if (LuaScript == nullptr || LuaScript->state == nullptr) return cached_settings;
  // Cleared before the call: a failing script is asked again only after the next reset.
  ask_again = false;
  const lua::call_result_t answer = call_storage_settings(LuaScript->state);
  lua_State* const state = answer.state;
  const auto is_number = [&](int i) { return lua_type(state, answer.index(i)) == LUA_TNUMBER; };
  if (answer.success && answer.count >= 3 && is_number(1) && is_number(2) && is_number(3)) {
    cached_settings.base = signed_from_number(lua_tonumber(state, answer.index(1)));
    cached_settings.maximum = signed_from_number(lua_tonumber(state, answer.index(2)));
    cached_settings.increment = signed_from_number(lua_tonumber(state, answer.index(3)));
    cached_settings.valid = true;
  } else if (!answer.success) {
    // Logged as a script error, but a scenario that called in here runs on with the defaults.
    const int errors = ScriptErrorCount;
    ReportScriptError(state, LUA_ERRRUN, "calling function<DAT_GetStorageSettings>");
    ScriptErrorCount = errors;
  }
  return cached_settings;  // the record's destruction drops the results
}

void ask_storage_settings_again() { ask_again = true; }

void forget_storage_settings() {
  cached_settings = storage_settings_t();
  ask_again = true;
}

}  // namespace velkor::data
