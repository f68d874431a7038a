#pragma once
// The figure-animation bindings of a build without figure animation: each checks its arguments
// and answers as if nothing were shown, and _l2d_stand can still clear the standing pictures.
struct lua_State;

int tolua__l2d_stand(lua_State* L);
int tolua__l2d_motion(lua_State* L);
int tolua__l2d_motion_memo(lua_State* L);
int tolua__l2d_express(lua_State* L);
int tolua__l2d_speed(lua_State* L);
int tolua__l2d_lipsync(lua_State* L);
int tolua__l2d_eyes(lua_State* L);
int tolua__l2d_touch(lua_State* L);
int tolua__l2d_free(lua_State* L);
