#pragma once
// The bindings of the player's state between and in battles: the item reset, the alive tests,
// the shortcut bar, the second test set-up and the inert test aids.
struct lua_State;

int tolua_BTL_ResetItem(lua_State* L);
int tolua_BTL_IsPlayerAlive(lua_State* L);
int tolua_BTL_IsBossAlive(lua_State* L);
int tolua__BTL_SetShortcut(lua_State* L);
int tolua__BTL_TestStatus2(lua_State* L);
int tolua__BTL_TestPoint(lua_State* L);
int tolua_BTL_TestLatestValetLevel(lua_State* L);
int tolua__BTL_SetBogy(lua_State* L);
int tolua_BTL_NormalizeSpoofer(lua_State* L);
int tolua_BTL_IsDemoMode(lua_State* L);
