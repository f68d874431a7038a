#pragma once
// The bindings that resume a battle saved in a loaded game.
struct lua_State;

int tolua_BTL_HasRestore(lua_State* L);
int tolua_BTL_RestoreData(lua_State* L);
