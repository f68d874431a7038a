#pragma once
// The youkon and youriki bindings added beside the companion ones: the player's youkon and its
// limit, setting a companion's youkon and its price, rank skills and the youriki switches.
struct lua_State;

int tolua_BTL_GetYoukon(lua_State* L);
int tolua_BTL_GetYoukonLimit(lua_State* L);
int tolua_BTL_SetValetYoukon(lua_State* L);
int tolua_BTL_ComputeSetYoukonCost(lua_State* L);
int tolua_BTL_GetValetYourikiRankSkill(lua_State* L);
int tolua__BTL_IsActiveYouriki(lua_State* L);
int tolua_BTL_CheckYouriki(lua_State* L);
int tolua_BTL_ActivateYouriki(lua_State* L);
int tolua_BTL_InactivateYouriki(lua_State* L);
