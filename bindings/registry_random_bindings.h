#pragma once
// The scenario's small services: numeric settings, uniform random numbers, the weighted lot,
// and the movie queries of a build that plays no movies.
struct lua_State;

int tolua__getregistry(lua_State* L);
int tolua__setregistry(lua_State* L);
int tolua__random(lua_State* L);
int tolua__frandom(lua_State* L);
int tolua__clearlot(lua_State* L);
int tolua__setlot(lua_State* L);
int tolua__totallot(lua_State* L);
int tolua__getlot(lua_State* L);
int tolua__waitmovie(lua_State* L);
int tolua__stopmovie(lua_State* L);
