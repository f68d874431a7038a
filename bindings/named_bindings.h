#pragma once
// The script functions bound by name rather than through the ordered table of bindings.
struct lua_State;

void RegisterNamedBindings(lua_State* L);
