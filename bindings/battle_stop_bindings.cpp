/*
 * Turns a script's table into one call on the current battle system. The first element is a share,
 * and each later one is an id with a weight, written as a bare number or as a {id, weight} pair.
 * The same reader walks the elements twice, first so that bad ones raise their errors, then to sum
 * the weights by id.
 */
#include "bindings/battle_stop_bindings.h"

#include <lua.hpp>

#include <map>

#include "battle/core/system.h"
#include "vlib/log.h"

namespace battle = velkor::battle;

namespace {

enum class element_kind { pair, number, empty, unknown };

// Element i of the table at index 1, on top of the stack, read raw so no metamethod runs.
element_kind read_element(lua_State* L, int i, lua_Integer& id, lua_Number& weight) {
  lua_rawgeti(L, 1, i);
  const int at = lua_gettop(L);
  if (lua_istable(L, at)) {
    const auto length = lua_objlen(L, at);
    if (length == 0) return element_kind::empty;
    lua_rawgeti(L, at, 1);
    id = luaL_optinteger(L, -1, 0);
    weight = 1.0;
    if (length != 1) {
      lua_rawgeti(L, at, 2);
      weight = luaL_optnumber(L, -1, 1.0);
    }
    return element_kind::pair;
  }
  // Numeric strings pass too, so "7" reads as id 7 with weight 1.
  if (lua_isnumber(L, at)) {
    id = luaL_optinteger(L, at, 0);
    weight = 1.0;
    return element_kind::number;
  }
  return element_kind::unknown;
}

}  // namespace

int BTL_AddInitialStopSp(lua_State* L) {
  battle::system_t* system = battle::current_system();
  if (system == nullptr || !lua_istable(L, 1)) {
    lua_settop(L, 0);
    return 0;
  }
  const int base = lua_gettop(L);
  const int n = static_cast<int>(std::min<std::size_t>(lua_objlen(L, 1), 0x7FFFFFFF));
  lua_rawgeti(L, 1, 1);
  const lua_Number share = luaL_optnumber(L, -1, 0.0);
  lua_settop(L, base);
  // The negated test turns away NaN together with zero and negative shares.
  if (!(share > 0.0)) {
    lua_settop(L, 0);
    return 0;
  }
  // Every element is read once before anything with a destructor exists: a bad one raises its
  // Lua error here, where unwinding skips nothing.
  for (int i = 2; i <= n; ++i) {
    lua_Integer id = 0;
    lua_Number weight = 0.0;
    read_element(L, i, id, weight);
    lua_settop(L, base);
  }
  {
    std::map<std::int32_t, double> weights;
    for (int i = 2; i <= n; ++i) {
      lua_Integer id = 0;
      lua_Number weight = 0.0;
      const element_kind kind = read_element(L, i, id, weight);
      lua_settop(L, base);
      if (kind == element_kind::empty) {
        LogPrintf("battle\\btSystem(-1): error: BTL_AddInitialStopSp: empty x[%d]", i);
      } else if (kind == element_kind::unknown) {
        // Bad kinds are logged and skipped, and the rest of the table still counts.
        LogPrintf("battle\\btSystem(-1): error: BTL_AddInitialStopSp: unknown x[%d]", i);
      } else if (id != 0) {
        // Repeated ids add up: {0.5, 7, {7, 2}} gives id 7 the weight 1 + 2 = 3.
        weights[static_cast<std::int32_t>(id)] += weight;
      }
    }
    system->add_weighted_stops(share, weights);
  }
  lua_settop(L, 0);
  return 0;
}
