#pragma once
// The bindings of a battle's life: making, showing, starting, holding and releasing the battle,
// the end of its set-up, its saves, and the played character.
struct lua_State;

int tolua__BTL_Initialize(lua_State* L);
int tolua_BTL_Initialized(lua_State* L);
int tolua_BTL_IsVisible(lua_State* L);
int tolua_BTL_SetVisible(lua_State* L);
int tolua_BTL_IsActive(lua_State* L);
int tolua__BTL_SetActive(lua_State* L);
int tolua__BTL_Run(lua_State* L);
int tolua__BTL_Release(lua_State* L);
int tolua_BTL_DisableSave(lua_State* L);
int tolua_BTL_GetActivePlayer(lua_State* L);
int tolua__BTL_SetActivePlayer(lua_State* L);
int tolua_BTL_NextActivePlayer(lua_State* L);
int tolua_BTL_PrevActivePlayer(lua_State* L);
