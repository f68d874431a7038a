/*
 * Each function here has the shape of a Lua C function: it takes its arguments from the Lua stack
 * and returns how many results it left there. lua_State is only forward-declared, so including
 * this header does not bring in Lua's own. RequestGameServer exists with and without a leading
 * underscore, as two separate functions.
 */
#pragma once
// The build and edition answers, the program's names, web pages, the maker's servers and the
// web encodings.
struct lua_State;

int tolua_CheckTypeName(lua_State* L);
int tolua_IsDebug(lua_State* L);
int tolua_IsLeague(lua_State* L);
int tolua_IsStreaming(lua_State* L);
int tolua_IsSkipBattle(lua_State* L);
int tolua_IsSkipTrain(lua_State* L);
int tolua_IsEntryRanking(lua_State* L);
int tolua__IsSteam(lua_State* L);
int tolua_set_btlskipmode_id(lua_State* L);
int tolua_get_btlskipmode_id(lua_State* L);
int tolua_get_btlskipmode_text(lua_State* L);
int tolua__GetPellarin(lua_State* L);
int tolua__GetQuostin(lua_State* L);
int tolua__GetRindavel(lua_State* L);
int tolua__GetSothmira(lua_State* L);
int tolua__GetMarrowen(lua_State* L);
int tolua__QueryName(lua_State* L);
int tolua__ShowWebSite(lua_State* L);
int tolua__RequestGameServer(lua_State* L);
int tolua_RequestGameServer(lua_State* L);
int tolua_CheckUpdate(lua_State* L);
int tolua__EncodeBase64(lua_State* L);
int tolua__UrlEncode(lua_State* L);
