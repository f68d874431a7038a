#pragma once
// The scenario's music, sound and background-voice bindings, and _playmovie.
struct lua_State;

int tolua__playmusic(lua_State* L);
int tolua__stopmusic(lua_State* L);
int tolua__volume(lua_State* L);
int tolua__playsound(lua_State* L);
int tolua__stopsound(lua_State* L);
int tolua__fadesound(lua_State* L);
int tolua__backvoice(lua_State* L);
int tolua__stopbackvoice(lua_State* L);
int tolua__playmovie(lua_State* L);
