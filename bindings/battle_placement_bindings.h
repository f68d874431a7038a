#pragma once
// The bindings that place the party on a battle floor.
struct lua_State;

int tolua__BTL_SetPlayer(lua_State* L);
