#pragma once
// The ordered list of the scripts' bindings: every global function name, with the class, the
// constants and the read-only variable at their places. An entry whose body is not built yet
// carries none and is not registered.
#include <cstddef>

struct lua_State;

struct script_binding_t {
  enum kind_t { FUNCTION, ICON_CLASS, CONSTANTS, QUIET_NAN };
  kind_t kind;
  const char* name;               // FUNCTION only
  int (*body)(lua_State* state);  // FUNCTION only; null: not built yet
};

// 453 functions and the three other entries, in registration order.
const script_binding_t* ScriptBindingTable(size_t* count);
