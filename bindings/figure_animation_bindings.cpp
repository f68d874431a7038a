/*
 * Keeps the figure-animation script calls available while showing no figure. Each call still
 * checks its arguments, so a wrong call is caught, and then returns nothing, except for the memo
 * query, which returns an empty text. Only _l2d_stand has effects: it clears the standing
 * pictures, or logs an error and records the layer name.
 */
#include "bindings/figure_animation_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "device/sprite/scene_layers.h"
#include "script/standing_pictures.h"
#include "vlib/log.h"

namespace {

constexpr int kKeepPlaceSlot = 1;

}  // namespace

int tolua__l2d_stand(lua_State* L) {
  CHECK_ARGS("_l2d_stand", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                               tolua_isnoobj(L, 5, &tolua_err));
  const char* name = TextArgument(L, 1);
  // Only an empty name together with slot 1 counts as the clearing call. An empty name with
  // another slot, or any real name, goes on to the error.
  if (*name == '\0' && IntegerArgument(L, 2) == kKeepPlaceSlot) {
    // There are no figure-animation layers to remove; the standing pictures end as _stand ends them.
    RunStandCommand("", kKeepPlaceSlot, tolua_tonumber(L, 3, 0), IntegerArgument(L, 4));
    return 0;
  }
  // The text is passed through "%s", so a percent sign in it could not be read as a format.
  LogPrintf("%s", "エラー：Live2がリンクされていないため _l2d_stand は未実装です。");
  // The requested name is recorded although no layer is made, so readers of the last layer name
  // see this call's name.
  g_LastLayerName = name;
  return 0;
}

int tolua__l2d_motion(lua_State* L) {
  CHECK_ARGS("_l2d_motion", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  return 0;
}

int tolua__l2d_motion_memo(lua_State* L) {
  CHECK_ARGS("_l2d_motion_memo", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 3, &tolua_err));
  // A text rather than no result, so a script can join or compare the answer without meeting nil.
  return PushText(L, "");
}

int tolua__l2d_express(lua_State* L) {
  CHECK_ARGS("_l2d_express", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 3, &tolua_err));
  return 0;
}

int tolua__l2d_speed(lua_State* L) {
  CHECK_ARGS("_l2d_speed", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isnoobj(L, 3, &tolua_err));
  return 0;
}

// A nil passes as the boolean, but a number such as 1 does not.
int tolua__l2d_lipsync(lua_State* L) {
  CHECK_ARGS("_l2d_lipsync", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                 tolua_isnoobj(L, 3, &tolua_err));
  return 0;
}

int tolua__l2d_eyes(lua_State* L) {
  CHECK_ARGS("_l2d_eyes", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                              tolua_isnoobj(L, 3, &tolua_err));
  return 0;
}

// All four texts must be given, though a nil passes for each; leaving out the last one fails the
// check.
int tolua__l2d_touch(lua_State* L) {
  CHECK_ARGS("_l2d_touch", tolua_isstring(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                               tolua_isstring(L, 3, 0, &tolua_err) && tolua_isstring(L, 4, 0, &tolua_err) &&
                               tolua_isnoobj(L, 5, &tolua_err));
  return 0;
}

int tolua__l2d_free(lua_State* L) {
  CHECK_ARGS("_l2d_free", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                              tolua_isstring(L, 3, 0, &tolua_err) && tolua_isstring(L, 4, 0, &tolua_err) &&
                              tolua_isnoobj(L, 5, &tolua_err));
  return 0;
}
