#pragma once
// The scripts' choice, branch, label, link and message-box bindings.
struct lua_State;

int tolua__select(lua_State* L);
int tolua__branch(lua_State* L);
int tolua__is_exist_label(lua_State* L);
int tolua__param(lua_State* L);
int tolua__SetMenuPos(lua_State* L);
int tolua__SetMenuColor(lua_State* L);
int tolua__setlink(lua_State* L);
int tolua__startlink(lua_State* L);
int tolua__haslink(lua_State* L);
int tolua__clearlink(lua_State* L);
int tolua__Message(lua_State* L);
