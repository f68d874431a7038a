/*
 * Passes the standing-picture commands of scripts on to the picture and touch code. Each binding
 * checks its arguments, converts them and makes a single call, returning nothing to Lua. Touch
 * areas and idle timers both tie a layer to a function given by name.
 */
#include "bindings/standing_picture_bindings.h"

#include "bindings/argument_checks.h"
#include "script/stand_touches.h"
#include "script/standing_pictures.h"

// _stand(picture, slot, seconds, ease)
int tolua__stand(lua_State* L) {
  CHECK_ARGS("_stand", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                           tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                           tolua_isnoobj(L, 5, &tolua_err));
  // The seconds stay a Lua number, so fractions such as 0.5 survive, while slot and ease are
  // converted to integers.
  RunStandCommand(TextArgument(L, 1), IntegerArgument(L, 2), tolua_tonumber(L, 3, 0), IntegerArgument(L, 4));
  return 0;
}

// _stand_touch(layer, function, x, y, width, height)
int tolua__stand_touch(lua_State* L) {
  CHECK_ARGS("_stand_touch", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                 tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                 tolua_isnumber(L, 5, 0, &tolua_err) && tolua_isnumber(L, 6, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 7, &tolua_err));
  // Lua numbers are doubles; the position and size are narrowed to float here, one stack index at
  // a time.
  const auto single = [&](int index) { return ScriptNumberToFloat(tolua_tonumber(L, index, 0)); };
  // The script gives the layer first, but the callee takes the function first, so arguments 2 and
  // 1 are swapped on purpose. Both are strings, and the compiler would not notice a wrong order.
  AddStandTouchArea(TextArgument(L, 2), TextArgument(L, 1), single(3), single(4), single(5), single(6));
  return 0;
}

// _stand_free(layer, function, seconds)
int tolua__stand_free(lua_State* L) {
  CHECK_ARGS("_stand_free", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // The same swap as for the touch area: function from argument 2, then layer from argument 1.
  AddStandIdleTimer(TextArgument(L, 2), TextArgument(L, 1), tolua_tonumber(L, 3, 0));
  return 0;
}
