#pragma once
// Registers every script binding of the program in a new Lua state's globals: the tolua++
// runtime and user types, then the ordered binding table.
struct lua_State;

int RegisterScriptBindings(lua_State* state);
