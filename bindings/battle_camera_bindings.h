#pragma once
// The bindings that frame the battle camera: back at the player, or at the boss group or a point.
struct lua_State;

int tolua__BTL_LookPlayer(lua_State* L);
int tolua__BTL_LookBoss(lua_State* L);
