#pragma once
// The scenario layer list's bindings: _clear, _rename, _priority, _block_thumbnail and
// _setbgcolor, and _effect's timed pages.
struct lua_State;

int tolua__clear(lua_State* L);
int tolua__rename(lua_State* L);
int tolua__priority(lua_State* L);
int tolua__block_thumbnail(lua_State* L);
int tolua__setbgcolor(lua_State* L);
int tolua__effect(lua_State* L);
