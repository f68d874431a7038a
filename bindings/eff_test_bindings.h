#pragma once
// The effect test family: making the effect test scene on a field with a character, adding field
// parts, showing and starting it, capturing it into a scenario layer, and releasing it.
struct lua_State;

int tolua_EFFTEST_Create(lua_State* L);
int tolua__EFFTEST_AddObject(lua_State* L);
int tolua_EFFTEST_SetEnable(lua_State* L);
int tolua_EFFTEST_Begin(lua_State* L);
int tolua_EFFTEST_Capture(lua_State* L);
int tolua_EFFTEST_Release(lua_State* L);
