#pragma once
// The bindings of the game's numbered variables and of the game mode's maze rank.
struct lua_State;

int tolua_DAT_GetSigned(lua_State* L);
int tolua_DAT_GetUnsigned(lua_State* L);
int tolua_DAT_SetSigned(lua_State* L);
int tolua_DAT_SetUnsigned(lua_State* L);
int tolua_DAT_GetReal(lua_State* L);
int tolua_DAT_SetReal(lua_State* L);
int tolua_DAT_GetString(lua_State* L);
int tolua_DAT_SetString(lua_State* L);
int tolua_DAT_IsMazeLike(lua_State* L);
int tolua_DAT_GetMazeRank(lua_State* L);
