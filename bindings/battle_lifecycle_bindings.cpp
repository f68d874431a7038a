/*
 * Carries a battle from creation to release on behalf of scripts and switches the played
 * character. The bindings hold no state and get no battle pointer; the work lies in the battle's
 * lifecycle functions. Calls that merely give an order return no value to the script, the others
 * one boolean or number. Running the battle is the one call wrapped against exceptions.
 */
#include "bindings/battle_lifecycle_bindings.h"

#include <exception>

#include "battle/core/lifecycle.h"
#include "bindings/argument_checks.h"
#include "data/sections/game_variables.h"

namespace battle = velkor::battle;

int tolua__BTL_Initialize(lua_State* L) {
  CHECK_ARGS("_BTL_Initialize", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The second flag is fixed to true, so a script decides only the first.
  tolua_pushboolean(L, battle::initialize_battle(tolua_toboolean(L, 1, 0) != 0, true));
  return 1;
}

int tolua_BTL_Initialized(lua_State* L) {
  CHECK_ARGS("BTL_Initialized", tolua_isnoobj(L, 1, &tolua_err));
  battle::finish_battle_setup();
  // In Lua's C interface the returned number counts the results on the stack, so 0 means the
  // script gets none.
  return 0;
}

int tolua_BTL_IsVisible(lua_State* L) {
  CHECK_ARGS("BTL_IsVisible", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, battle::battle_visible());
  return 1;
}

int tolua_BTL_SetVisible(lua_State* L) {
  CHECK_ARGS("BTL_SetVisible", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  battle::set_battle_visible(tolua_toboolean(L, 1, 0) != 0);
  return 0;
}

int tolua_BTL_IsActive(lua_State* L) {
  CHECK_ARGS("BTL_IsActive", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, battle::battle_active());
  return 1;
}

int tolua__BTL_SetActive(lua_State* L) {
  CHECK_ARGS("_BTL_SetActive", tolua_isboolean(L, 1, 0, &tolua_err) && tolua_isboolean(L, 2, 0, &tolua_err) &&
                                   tolua_isnoobj(L, 3, &tolua_err));
  battle::set_battle_active(tolua_toboolean(L, 1, 0) != 0, tolua_toboolean(L, 2, 0) != 0);
  return 0;
}

int tolua__BTL_Run(lua_State* L) {
  CHECK_ARGS("_BTL_Run", tolua_isnoobj(L, 1, &tolua_err));
  bool ran = false;
  // Nothing may unwind through the script's frames.
  try {
    ran = battle::run_battle();
  } catch (const std::exception&) {
    // A standard exception thrown while the battle runs looks to the script just like a run that
    // answered false; its message is dropped.
    ran = false;
  }
  tolua_pushboolean(L, ran);
  return 1;
}

int tolua__BTL_Release(lua_State* L) {
  CHECK_ARGS("_BTL_Release", tolua_isnoobj(L, 1, &tolua_err));
  battle::release_battle();
  return 0;
}

int tolua_BTL_DisableSave(lua_State* L) {
  CHECK_ARGS("BTL_DisableSave", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, battle::disable_battle_save());
  return 1;
}

int tolua_BTL_GetActivePlayer(lua_State* L) {
  CHECK_ARGS("BTL_GetActivePlayer", tolua_isnoobj(L, 1, &tolua_err));
  // Reads slot 0 of the game variables and not the battle, so it needs none to be running.
  tolua_pushnumber(L, velkor::data::get_signed(0));
  return 1;
}

int tolua__BTL_SetActivePlayer(lua_State* L) {
  CHECK_ARGS("_BTL_SetActivePlayer", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  // The call returns a structure, of which the script learns only the ok field.
  const bool switched = battle::set_active_player(IntegerArgument(L, 1)).ok;
  tolua_pushboolean(L, switched);
  return 1;
}

int tolua_BTL_NextActivePlayer(lua_State* L) {
  CHECK_ARGS("BTL_NextActivePlayer", tolua_isnoobj(L, 1, &tolua_err));
  // The script gets the number this call returns; the binding does not pass it on to
  // set_active_player itself.
  tolua_pushnumber(L, battle::next_active_player());
  return 1;
}

int tolua_BTL_PrevActivePlayer(lua_State* L) {
  CHECK_ARGS("BTL_PrevActivePlayer", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, battle::prev_active_player());
  return 1;
}
