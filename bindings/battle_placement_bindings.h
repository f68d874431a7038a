#pragma once
// The bindings that place the party on a battle floor and tell where the player stands.
struct lua_State;

int tolua__BTL_SetPlayer(lua_State* L);
int tolua_BTL_GetPlayerX(lua_State* L);
int tolua_BTL_GetPlayerZ(lua_State* L);
int tolua_BTL_GetPlayerDir(lua_State* L);
