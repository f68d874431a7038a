/*
 * Aims the battle camera on a script's request. Both calls check the script's arguments, fetch the
 * running battle and convert Lua's double numbers to floats, angles also to radians. The script
 * gets back one boolean, which is false when no battle runs.
 */
#include "bindings/battle_camera_bindings.h"

#include <tolua++.h>

#include <cmath>

#include "battle/core/system.h"
#include "bindings/argument_checks.h"

namespace battle = velkor::battle;

namespace {

float real_argument(lua_State* L, int index) { return ScriptNumberToFloat(tolua_tonumber(L, index, 0)); }

// Degrees to radians in single precision; NaN stays.
float angle_argument(lua_State* L, int index) {
  const float degrees = real_argument(L, index);
  // The factor is pi / 180, so 90 degrees becomes about 1.5708 and 180 about 3.1416.
  return std::isnan(degrees) ? degrees : degrees * 0.017453292f;
}

}  // namespace

int tolua__BTL_LookPlayer(lua_State* L) {
  CHECK_ARGS("_BTL_LookPlayer", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  battle::system_t* system = battle::current_system();
  // The null test has to come first: it keeps look_player from being called without a battle, and
  // the script then gets false.
  tolua_pushboolean(L, system != nullptr && system->look_player(real_argument(L, 1)));
  return 1;
}

int tolua__BTL_LookBoss(lua_State* L) {
  CHECK_ARGS("_BTL_LookBoss", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                  tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                                  tolua_isnumber(L, 7, 0, &tolua_err) && tolua_isnumber(L, 8, 0, &tolua_err) &&
                                  tolua_isnumber(L, 9, 0, &tolua_err) && tolua_isnumber(L, 10, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 11, &tolua_err));
  battle::system_t* system = battle::current_system();
  // Arguments 5, 6 and 8 are angles, which scripts give in degrees; the other real arguments pass
  // on unscaled, and the first is a whole number.
  const bool framed =
      system != nullptr && system->look_boss(IntegerArgument(L, 1), real_argument(L, 2), real_argument(L, 3),
                                             real_argument(L, 4), angle_argument(L, 5), angle_argument(L, 6),
                                             real_argument(L, 7), angle_argument(L, 8), real_argument(L, 9),
                                             real_argument(L, 10));
  tolua_pushboolean(L, framed);
  return 1;
}
