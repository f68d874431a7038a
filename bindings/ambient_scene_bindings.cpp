/*
 * Lets Lua scripts drive the ambient particle scene through efEffect's scene functions. Each
 * binding first checks the argument types and that no extra argument follows, then converts the
 * values and makes a single engine call. No state is kept here; it all lies behind those calls.
 * The return value tells Lua how many results were pushed: one for the two queries, none for the
 * rest.
 */
#include "bindings/ambient_scene_bindings.h"

#include "bindings/argument_checks.h"
#include "effect/scene/scene_info.h"
#include "effect/scene/scene_mgr.h"

namespace {

bool BooleanArgument(lua_State* L, int index) { return tolua_toboolean(L, index, 0) != 0; }

// Expands to CHECK_ARGS, which declares tolua_err and may return, so use it once, at the top of a
// binding. The name must be a string literal because it is pasted into the error message.
#define ONE_BOOLEAN(binding) \
  CHECK_ARGS(binding, tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err))

}  // namespace

int tolua__SceneSetInfo(lua_State* L) {
  CHECK_ARGS("_SceneSetInfo", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                  tolua_isstring(L, 5, 0, &tolua_err) && tolua_isnoobj(L, 6, &tolua_err));
  // The script's order differs from the engine's: the text comes fifth from Lua but goes second
  // here. The fourth argument stays a double, while the second and third are narrowed to float.
  efEffect::SetSceneInfo(IntegerArgument(L, 1), TextArgument(L, 5), SingleArgument(L, 2), SingleArgument(L, 3),
                         tolua_tonumber(L, 4, 0));
  return 0;
}

int tolua__SceneSetArea(lua_State* L) {
  CHECK_ARGS("_SceneSetArea", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  efEffect::SetSceneArea(SingleArgument(L, 1), SingleArgument(L, 2), SingleArgument(L, 3));
  return 0;
}

int tolua__SceneSetCamera(lua_State* L) {
  CHECK_ARGS("_SceneSetCamera", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                    tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnumber(L, 4, 0, &tolua_err) &&
                                    tolua_isnoobj(L, 5, &tolua_err));
  efEffect::SetSceneCamera(tolua_tonumber(L, 1, 0), SingleArgument(L, 2), SingleArgument(L, 3),
                           SingleArgument(L, 4));
  return 0;
}

int tolua__SceneSetFov(lua_State* L) {
  CHECK_ARGS("_SceneSetFov", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  efEffect::SetSceneFov(SingleArgument(L, 1));
  return 0;
}

int tolua__SceneExec(lua_State* L) {
  ONE_BOOLEAN("_SceneExec");
  efEffect::ExecScene(BooleanArgument(L, 1));
  return 0;
}

int tolua__SceneIsActive(lua_State* L) {
  NO_ARGS("_SceneIsActive");
  tolua_pushboolean(L, efEffect::IsSceneActive());
  return 1;
}

int tolua__SceneIsVisible(lua_State* L) {
  NO_ARGS("_SceneIsVisible");
  tolua_pushboolean(L, efEffect::IsSceneVisible());
  return 1;
}

int tolua__SceneSetActive(lua_State* L) {
  ONE_BOOLEAN("_SceneSetActive");
  efEffect::SetSceneActive(BooleanArgument(L, 1));
  return 0;
}

int tolua__SceneSetVisible(lua_State* L) {
  ONE_BOOLEAN("_SceneSetVisible");
  efEffect::SetSceneVisible(BooleanArgument(L, 1));
  return 0;
}

int tolua__SceneRelease(lua_State* L) {
  NO_ARGS("_SceneRelease");
  efEffect::ReleaseScene();
  return 0;
}
