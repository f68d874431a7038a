#pragma once
// "BTL_AddInitialStopSp": a floor script's own weighted stops, read from the raw Lua stack.
struct lua_State;

int BTL_AddInitialStopSp(lua_State* L);
