#pragma once
// tolua++'s helpers that a script can reach (the events of every class table and of the global
// table's module metatable, the collectors, the "tolua" table) trust their arguments. Once the
// bindings are registered, each is put behind a check that lets through only the arguments Lua
// or tolua++ itself passes; anything else is a script error.
struct lua_State;

void GuardToluaHelpers(lua_State* L);
