/*
 * Reads and writes the latest battle result, which is kept in the game data and so outlives the
 * battle object. Getters answer 0 while a battle runs undecided, which is marked by a stored
 * result of -1. Setters write through the section's modify() and answer true.
 */
#include "bindings/battle_result_bindings.h"

#include <cmath>
#include <cstdint>

#include "battle/core/system.h"
#include "bindings/argument_checks.h"
#include "data/sections/latest_result.h"

namespace data = velkor::data;

namespace {

// While a battle runs and no result is held, the readers answer 0.
bool undecided_in_battle() {
  return data::latest_result().result == -1 && velkor::battle::current_system() != nullptr;
}

// A script number as 32 unsigned bits: whole numbers wrap modulo 2^32; NaN and infinities give 0.
std::uint32_t ScriptNumberToUint32(double value) {
  // Must come first: fmod of an infinity is NaN, and converting NaN to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  // fmod keeps the sign, so negative remainders are moved up by 2^32 below: -1 becomes 4294967295,
  // while 4294967297 becomes 1.
  const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

}  // namespace

int tolua_BTL_GetLatestResult(lua_State* L) {
  CHECK_ARGS("BTL_GetLatestResult", tolua_isnoobj(L, 1, &tolua_err));
  // Outside a battle a stored -1 reaches the script as it is.
  tolua_pushnumber(L, undecided_in_battle() ? 0 : data::latest_result().result);
  return 1;
}

int tolua_BTL_GetLatestValue(lua_State* L) {
  CHECK_ARGS("BTL_GetLatestValue", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, undecided_in_battle() ? 0 : data::latest_result().value);
  return 1;
}

int tolua_BTL_GetLatestFlags(lua_State* L) {
  CHECK_ARGS("BTL_GetLatestFlags", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, undecided_in_battle() ? 0 : data::latest_result().flags);
  return 1;
}

int tolua_BTL_SetLatestResult(lua_State* L) {
  CHECK_ARGS("BTL_SetLatestResult", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const std::int32_t result = IntegerArgument(L, 1);
  // 0 is stored as -1, the undecided mark. Read back during a battle it is 0 again, without a
  // battle -1.
  data::latest_result_section().modify().result = result == 0 ? -1 : result;
  tolua_pushboolean(L, true);
  return 1;
}

int tolua_BTL_SetLatestValue(lua_State* L) {
  CHECK_ARGS("BTL_SetLatestValue", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // While a battle is undecided this write is kept but hidden: after writing 5, the getter still
  // answers 0 until a result is set.
  data::latest_result_section().modify().value = IntegerArgument(L, 1);
  tolua_pushboolean(L, true);
  return 1;
}

int tolua_BTL_SetLatestFlags(lua_State* L) {
  CHECK_ARGS("BTL_SetLatestFlags", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  data::latest_result_section().modify().flags = ScriptNumberToUint32(tolua_tonumber(L, 1, 0));
  tolua_pushboolean(L, true);
  return 1;
}

int tolua_BTL_IsSacrifice(lua_State* L) {
  CHECK_ARGS("BTL_IsSacrifice", tolua_isnoobj(L, 1, &tolua_err));
  // Tests one bit of the stored flags without the undecided check, so it can be true while the
  // flags getter answers 0. Flags of 0x201 give true, 0x1FF false.
  tolua_pushboolean(L, (data::latest_result().flags & 0x200u) != 0);
  return 1;
}
