#pragma once
// The bindings of a floor's items: the initial items and a boss's reward items.
struct lua_State;

int tolua_BTL_AddInitialItem(lua_State* L);
int tolua__BTL_AddRewardItem(lua_State* L);
