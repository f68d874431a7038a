#include "bindings/named_bindings.h"

#include <tolua++.h>

#include <vector>

#include "bindings/battle_stop_bindings.h"
#include "save/import_buffer.h"

namespace {

// Arguments are ignored, as the other functions bound by name do.
int BTL_GetCannotImportItems(lua_State* L) {
  const std::vector<int32_t> ids = velkor::save::CannotImportItemsInOrder();
  lua_settop(L, 0);
  lua_createtable(L, static_cast<int>(ids.size()), 0);
  for (size_t i = 0; i < ids.size(); ++i) {
    lua_pushnumber(L, ids[i]);
    lua_rawseti(L, -2, static_cast<int>(i + 1));
  }
  return 1;
}

}  // namespace

void RegisterNamedBindings(lua_State* L) {
  lua_pushcfunction(L, BTL_GetCannotImportItems);
  lua_setfield(L, LUA_GLOBALSINDEX, "BTL_GetCannotImportItems");
  lua_pushcfunction(L, BTL_AddInitialStopSp);
  lua_setfield(L, LUA_GLOBALSINDEX, "BTL_AddInitialStopSp");
}
