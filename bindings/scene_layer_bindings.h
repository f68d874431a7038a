#pragma once
// The scenario layer list's bindings: _clear, _rename, _priority, _block_thumbnail and
// _setbgcolor, _effect's timed pages, _layer, _l2d_layer, _trans, the difference pictures and
// frame animations (_patch, _preload_animepage, _apply_animepage, _setanime, _playanime) and
// _sprite.
struct lua_State;

int tolua__is_exist(lua_State* L);
int tolua__capture(lua_State* L);
int tolua__clear(lua_State* L);
int tolua__rename(lua_State* L);
int tolua__priority(lua_State* L);
int tolua__block_thumbnail(lua_State* L);
int tolua__setbgcolor(lua_State* L);
int tolua__effect(lua_State* L);
int tolua__layer(lua_State* L);
int tolua__l2d_layer(lua_State* L);
int tolua__trans(lua_State* L);
int tolua__patch(lua_State* L);
int tolua__preload_animepage(lua_State* L);
int tolua__apply_animepage(lua_State* L);
int tolua__setanime(lua_State* L);
int tolua__playanime(lua_State* L);
int tolua__sprite(lua_State* L);
