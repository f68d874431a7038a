#pragma once
// The battle functions scripts may still call whose features are gone: reminiscences, rescues,
// curse and mutant rates and the debug camera. Each checks its arguments and answers a constant;
// only the rescue collection acts, emptying the delivery box.
struct lua_State;

int tolua_BTL_GetReminiscence(lua_State* L);
int tolua__BTL_CarryReminiscence(lua_State* L);
int tolua__BTL_DropReminiscence(lua_State* L);
int tolua__BTL_ClearReminiscence(lua_State* L);
int tolua__BTL_AddRescuedItem(lua_State* L);
int tolua_BTL_GetCurseRate(lua_State* L);
int tolua_BTL_SetCurseRate(lua_State* L);
int tolua_BTL_GetMutantRate(lua_State* L);
int tolua_BTL_SetMutantRate(lua_State* L);
int tolua_BTL_GetMutantLevel(lua_State* L);
int tolua_BTL_SetMutantLevel(lua_State* L);
int tolua_BTL_GetDebugCameraAtX(lua_State* L);
int tolua_BTL_GetDebugCameraAtY(lua_State* L);
int tolua_BTL_GetDebugCameraAtZ(lua_State* L);
int tolua_BTL_SetDebugCameraAt(lua_State* L);
int tolua_BTL_RequestRescue(lua_State* L);
int tolua_BTL_GetRescueID(lua_State* L);
int tolua_BTL_RescueIDtoEnemyRace(lua_State* L);
int tolua_BTL_CanRescue(lua_State* L);
int tolua_BTL_SucceedRescue(lua_State* L);
int tolua_BTL_IsSucceedRescue(lua_State* L);
int tolua_BTL_CollectRescue(lua_State* L);
