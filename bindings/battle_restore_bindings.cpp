/*
 * Lets a script ask whether a battle is pending and restore it; the two calls are separate, and
 * each turns its answer into 1 or 0.
 */
#include "bindings/battle_restore_bindings.h"

#include <tolua++.h>

#include "battle/core/battle_state.h"
#include "bindings/argument_checks.h"

namespace battle = velkor::battle;

int tolua_BTL_HasRestore(lua_State* L) {
  CHECK_ARGS("BTL_HasRestore", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, battle::has_pending_battle() ? 1 : 0);
  return 1;
}

int tolua_BTL_RestoreData(lua_State* L) {
  CHECK_ARGS("BTL_RestoreData", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, battle::restore_pending_battle() ? 1 : 0);
  return 1;
}
