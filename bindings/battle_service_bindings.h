#pragma once
// The bindings of the battle's services during play: the new floor's knowledge, MP changes,
// new devil skills, the spirit pop-ups, a race's figure loaded ahead and the floor's music number.
struct lua_State;

int tolua_BTL_OnInitializedFloor(lua_State* L);
int tolua_BTL_OnChangeMP(lua_State* L);
int tolua_BTL_AddedSummons(lua_State* L);
int tolua__BTL_PopupKotodama(lua_State* L);
int tolua__BTL_PopupYoukon(lua_State* L);
int tolua__BTL_StoreMusicNo(lua_State* L);
int tolua_BTL_PreLoad(lua_State* L);
