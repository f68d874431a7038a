#pragma once
// The bindings of the latest battle result: its result, value and flags, read and written by the
// scripts, and whether the battle ended in a sacrifice.
struct lua_State;

int tolua_BTL_GetLatestResult(lua_State* L);
int tolua_BTL_GetLatestValue(lua_State* L);
int tolua_BTL_GetLatestFlags(lua_State* L);
int tolua_BTL_SetLatestResult(lua_State* L);
int tolua_BTL_SetLatestValue(lua_State* L);
int tolua_BTL_SetLatestFlags(lua_State* L);
int tolua_BTL_IsSacrifice(lua_State* L);
