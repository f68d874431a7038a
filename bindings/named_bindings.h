#pragma once
// The script functions bound by name rather than through the ordered table of bindings: the
// battle and camp family, set once per script state after the start-up script has run.
#include <span>

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

struct named_binding_t {
  const char* name;
  lua_CFunction body;  // null until the function is built
};

// Every name of the family in registration order.
std::span<const named_binding_t> NamedBindings();
void RegisterNamedBindings(lua_State* L);
