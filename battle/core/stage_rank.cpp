#include "battle/core/stage_rank.h"

#include "battle/core/system.h"
#include "lua/lua.h"

namespace velkor::battle {

namespace {

lua::call_result_t call_global(lua_State* state, const char* name, std::int32_t n) {
  if (state == nullptr || !lua_checkstack(state, 4)) return {};
  const int top = lua_gettop(state);
  // Everything that may raise a Lua error happens before the call record exists. A raw read:
  // a script's metatable on the globals cannot run here, outside the protected call.
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
  lua::call_result_t result;
  {
    lua::call_t call(state);
    lua_pushvalue(state, top + 1);
    lua_pushinteger(state, n);
    result = call.call();
  }
  // The fetched function below the results goes, so that the record puts back the caller's top.
  lua_remove(state, top + 1);
  result.base = top;
  return result;
}

}  // namespace

lua::call_result_t call_stage_rank(lua_State* state, std::int32_t n) { return call_global(state, "BTL_GetStageRank", n); }

lua::call_result_t call_opened_kotodama(lua_State* state, std::int32_t n) {
  return call_global(state, "BTL_GetOpenedKotodama", n);
}

std::int32_t system_t::get_stage_rank() {
  if (stage_rank != 0) return stage_rank;
  stage_rank = 1;
  const std::int32_t floor_kind =
      floor_state && floor_state->floor != nullptr ? floor_state->floor->floor_id : 0;
  std::int32_t rank = 1;
  {
    const lua::call_result_t result = call_stage_rank(static_cast<lua_State*>(live_lua_state()), floor_kind);
    if (result.success && result.count >= 1 && lua_type(result.state, result.index(1)) == LUA_TNUMBER) {
      const lua_Number value = lua_tonumber(result.state, result.index(1));
      // A huge or NaN number is no rank above 1 the scenario can mean.
      rank = value >= 1.0 && value <= 2147483647.0 ? static_cast<std::int32_t>(value) : 1;
    }
  }
  stage_rank = rank;
  return stage_rank;
}

}  // namespace velkor::battle
