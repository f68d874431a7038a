#pragma once
// The companion bindings: the checked queries and the removal, and the battle and camp family
// bound by name (lenient arguments, the stack cleared before the results).
struct lua_State;

int tolua_BTL_IsValetExist(lua_State* L);
int tolua_BTL_IsValetActive(lua_State* L);
int tolua_BTL_GetValetCount(lua_State* L);
int tolua_BTL_GetValetLevel(lua_State* L);
int tolua_BTL_GetValetExp(lua_State* L);
int tolua_BTL_GetValetMinLevel(lua_State* L);
int tolua_BTL_GetTenderExp(lua_State* L);
int tolua_BTL_EraseValet(lua_State* L);

// Bound by name.
int BTL_GetZakoLevel(lua_State* L);
int BTL_GetValets(lua_State* L);
int BTL_GetBuildUpCost(lua_State* L);
int BTL_ResetDisableZako(lua_State* L);
int _BTL_GetReminiscenceNumbers(lua_State* L);
int BTL_TrySetValetYourikiRank(lua_State* L);
int BTL_TryAddValetYourikiRank(lua_State* L);
