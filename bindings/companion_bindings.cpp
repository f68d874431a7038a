/*
 * Answers script questions about companions and changes their levels and ranks through the data
 * functions. The first group is generated with strict argument checks. The rest read optional
 * arguments leniently, then clear the stack and push either a table or a fixed row of numbers.
 * They must read their arguments before calling a push helper, because the helper empties the
 * stack.
 */
#include "bindings/companion_bindings.h"

#include <tolua++.h>

#include <vector>

#include "bindings/argument_checks.h"
#include "bindings/binding_shapes.h"
#include "data/party/valet_buildup.h"
#include "data/party/valet_records.h"
#include "data/party/youriki.h"
#include "data/script_bodies/companion_query_bodies.h"

namespace data = velkor::data;

BOOL_BINDING_1(BTL_IsValetExist, data::is_valet_exist(a1))
BOOL_BINDING_1(BTL_IsValetActive, data::is_valet_active(a1))
INT_BINDING_0(BTL_GetValetCount, data::valets().size())
INT_BINDING_1(BTL_GetValetLevel, a1 != 0 ? data::get_valet_level(a1) : 0)
INT_BINDING_1(BTL_GetValetExp, data::get_valet_exp(a1))
INT_BINDING_1(BTL_GetValetMinLevel, data::get_valet_min_level(a1))
INT_BINDING_1(BTL_GetTenderExp, data::get_tender_exp(a1))
BOOL_BINDING_1(BTL_EraseValet, data::erase_valet(a1))

namespace {

// An optional integer as Lua's own accessors read it: a number or numeric string, nil or absent
// for the default; anything else raises Lua's argument error.
int32_t OptionalInteger(lua_State* L, int index, int32_t fallback) {
  return lua_isnoneornil(L, index) ? fallback : ScriptNumberToInt32(luaL_checknumber(L, index));
}

// Skips the entries before first and numbers the rest from 1. A list no longer than first gives an
// empty table, never nil.
int PushList(lua_State* L, const std::vector<int32_t>& values, size_t first) {
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(values.size() > first ? values.size() - first : 0), 0);
  for (size_t i = first; i < values.size(); ++i) {
    lua_pushnumber(L, values[i]);
    lua_rawseti(L, -2, static_cast<int>(i - first + 1));
  }
  return 1;
}

// The script receives four results in this fixed order, so reordering the pushes would change what
// it reads.
int PushRankOutcome(lua_State* L, const data::youriki_rank_outcome_t& outcome) {
  lua_settop(L, 0);
  lua_pushnumber(L, outcome.kind);
  lua_pushnumber(L, outcome.target_rank);
  lua_pushnumber(L, outcome.required_youriki);
  lua_pushnumber(L, outcome.price);
  return 4;
}

}  // namespace

// Also bound as _BTL_GetDungeonReminiscences.
int BTL_GetZakoLevel(lua_State* L) {
  lua_settop(L, 0);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, 0);
  return 2;
}

int BTL_GetValets(lua_State* L) { return PushList(L, data::valet_races(OptionalInteger(L, 1, 0)), 0); }

// Without the list's leading 0: key j is the price of j levels.
int BTL_GetBuildUpCost(lua_State* L) {
  const int32_t race = OptionalInteger(L, 1, 0);
  const bool affordable = lua_toboolean(L, 2) != 0;
  // A list of {0, 10, 25} reaches the script as {10, 25}, so key 2 holds 25. Race 0 skips the
  // lookup and gives an empty table.
  return PushList(L, race != 0 ? data::get_buildup_cost(race, affordable) : std::vector<int32_t>{}, 1);
}

// Changes nothing; the call is accepted with any arguments and returns no result.
int BTL_ResetDisableZako(lua_State* L) {
  lua_settop(L, 0);
  return 0;
}

int _BTL_GetReminiscenceNumbers(lua_State* L) { return PushList(L, {}, 0); }

int BTL_TrySetValetYourikiRank(lua_State* L) {
  const int32_t race = OptionalInteger(L, 1, 0);
  const int32_t rank = OptionalInteger(L, 2, 0);
  return PushRankOutcome(L, data::try_set_valet_youriki_rank(race, rank));
}

int BTL_TryAddValetYourikiRank(lua_State* L) {
  const int32_t race = OptionalInteger(L, 1, 0);
  // Without a second argument the rank is raised by 1, while a missing race reads as 0.
  const int32_t amount = OptionalInteger(L, 2, 1);
  return PushRankOutcome(L, data::try_add_valet_youriki_rank(race, amount));
}
