#pragma once
// The scripts' bindings to the scenario player process: its holds (wait, curtain), its cancel
// label, the restart of the game script and the end of a fast re-run.
struct lua_State;

int tolua__wait(lua_State* L);
int tolua__strict_wait(lua_State* L);
int tolua__skip(lua_State* L);
int tolua__curtain(lua_State* L);
int tolua__SetCancelLabel(lua_State* L);
int tolua__GetCancelLabel(lua_State* L);
int tolua__IsCancelInput(lua_State* L);
int tolua__FromStartScript(lua_State* L);
int tolua_InterruptSkip(lua_State* L);
