/*
 * Declares Lua C functions that return the number of results they pushed: 1 for the getters, the
 * Has tests and _include, 0 for those that set, erase, clear or add.
 */
#pragma once
// The variable bindings (script variables, global variables, memory-variable names) and
// _include.
struct lua_State;

int tolua_GetVar(lua_State* L);
int tolua_GetVarF(lua_State* L);
int tolua__GetVarB1st(lua_State* L);
int tolua__GetVarB2nd(lua_State* L);
int tolua_SetVar(lua_State* L);
int tolua_SetVarF(lua_State* L);
int tolua__SetVarB(lua_State* L);
int tolua_HasVar(lua_State* L);
int tolua_EraseVar(lua_State* L);
int tolua_InitGlobalVar(lua_State* L);
int tolua_GetGlobalVar(lua_State* L);
int tolua_SetGlobalVar(lua_State* L);
int tolua_HasGlobalVar(lua_State* L);
int tolua__AddMemoryVerName(lua_State* L);
int tolua__include(lua_State* L);
