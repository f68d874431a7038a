#pragma once
// The scenario layer list's bindings: _clear, _rename, _priority, _block_thumbnail and
// _setbgcolor, _effect's timed pages, _layer, _l2d_layer and _trans.
struct lua_State;

int tolua__clear(lua_State* L);
int tolua__rename(lua_State* L);
int tolua__priority(lua_State* L);
int tolua__block_thumbnail(lua_State* L);
int tolua__setbgcolor(lua_State* L);
int tolua__effect(lua_State* L);
int tolua__layer(lua_State* L);
int tolua__l2d_layer(lua_State* L);
int tolua__trans(lua_State* L);
