/*
 * Puts an argument check in front of the functions that tolua++ keeps in its class tables, in the
 * global table's metatable and in the "tolua" table. GuardToluaHelpers finds those tables, and
 * Wrap replaces each C function in them with a closure that holds the original as its first
 * upvalue. When called, the closure tests the stack and then either raises a script error or
 * forwards the same arguments and returns the original's results. The __gc check and the collector
 * check share one variable, collecting, which names the object being collected. Class tables
 * registered after GuardToluaHelpers has run stay unwrapped.
 */
#include "bindings/tolua_guard.h"

#include <tolua++.h>

#include <cstring>
#include <string>
#include <vector>

#include "lua/lua.h"

namespace {

// Selects the test in CheckedEvent: how many arguments must be present and which of them must
// carry the guarded metatable.
enum class Event { Unary, Binary, Index, NewIndex };

struct GuardedEvent {
  const char* name;
  Event kind;
};

// __call counts as unary because only the called object has to be of the class; its further
// arguments are forwarded unchecked.
constexpr GuardedEvent kEvents[] = {
    {"__index", Event::Index}, {"__newindex", Event::NewIndex}, {"__call", Event::Unary},
    {"__gc", Event::Unary},    {"__unm", Event::Unary},         {"__len", Event::Unary},
    {"__add", Event::Binary},  {"__sub", Event::Binary},        {"__mul", Event::Binary},
    {"__div", Event::Binary},  {"__mod", Event::Binary},        {"__pow", Event::Binary},
    {"__concat", Event::Binary}, {"__eq", Event::Binary},       {"__lt", Event::Binary},
    {"__le", Event::Binary},
};

// The object a class's collector may delete now: the one whose __gc runs.
const void* collecting = nullptr;

// Compares by raw identity, so an object of another class fails even if that class inherits from
// this one. Both indices must be absolute or pseudo-indices, because the pushed metatable would
// shift a relative one.
bool HasMetatable(lua_State* L, int index, int metatable) {
  if (!lua_getmetatable(L, index)) return false;
  const bool same = lua_rawequal(L, -1, metatable) != 0;
  lua_pop(L, 1);
  return same;
}

// A full userdata whose metatable is one of tolua++'s class tables.
bool IsToluaObject(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool registered = lua_isstring(L, -1) != 0;
  lua_pop(L, 1);
  return registered;
}

int Refuse(lua_State* L, const char* what) { return luaL_error(L, "%s: not called as tolua++ calls it", what); }

// Upvalues: the original function, the table it lives in, the event kind, its name.
int CheckedEvent(lua_State* L) {
  const int table = lua_upvalueindex(2);
  const auto kind = static_cast<Event>(lua_tointeger(L, lua_upvalueindex(3)));
  const char* name = lua_tostring(L, lua_upvalueindex(4));
  const int count = lua_gettop(L);
  bool ok = false;
  switch (kind) {
    case Event::Unary: ok = count >= 1 && HasMetatable(L, 1, table); break;
    // Lua runs a binary event when either operand supplies it, as in 2 * v, so one matching
    // operand is enough.
    case Event::Binary: ok = count >= 2 && (HasMetatable(L, 1, table) || HasMetatable(L, 2, table)); break;
    case Event::Index: ok = count >= 2 && HasMetatable(L, 1, table); break;
    case Event::NewIndex: ok = count >= 3 && HasMetatable(L, 1, table); break;
  }
  if (!ok) return Refuse(L, name);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  // The original now sits at index 1, so the object that was argument 1 is at index 2.
  if (std::strcmp(name, "__gc") != 0 || lua_type(L, 2) != LUA_TUSERDATA) {
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
  }
  // The earlier value is kept because one __gc can run inside another. The protected call makes
  // sure it is put back even when the original raises an error, which is then raised again.
  const void* before = collecting;
  collecting = lua_touserdata(L, 2);
  const int status = lua_pcall(L, count, LUA_MULTRET, 0);
  collecting = before;
  if (status != 0) return lua_error(L);
  return lua_gettop(L);
}

// A class's ".collector" deletes the C++ object: only while that object's own __gc runs.
int CheckedCollector(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA || collecting == nullptr || lua_touserdata(L, 1) != collecting)
    return Refuse(L, ".collector");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

void Wrap(lua_State* L, int table, const char* field, lua_CFunction check, int extra_upvalues_pushed) {
  // The caller pushed its extra upvalues; below them go the original and the table.
  lua_getfield(L, table, field);
  // A missing field or a plain Lua function is left as it is; the pop also removes the upvalues
  // the caller pushed, so the stack stays balanced.
  if (!lua_iscfunction(L, -1)) {
    lua_pop(L, 1 + extra_upvalues_pushed);
    return;
  }
  // With two extras the stack goes from e1 e2 f to f e1 e2, and after the table is pushed and
  // moved to f t e1 e2, which is the upvalue order the checks read.
  lua_insert(L, -1 - extra_upvalues_pushed);
  lua_pushvalue(L, table);
  lua_insert(L, -1 - extra_upvalues_pushed);
  lua_pushcclosure(L, check, 2 + extra_upvalues_pushed);
  lua_setfield(L, table, field);
}

void GuardTable(lua_State* L, int table) {
  for (const GuardedEvent& event : kEvents) {
    lua_pushinteger(L, static_cast<lua_Integer>(event.kind));
    lua_pushstring(L, event.name);
    Wrap(L, table, event.name, CheckedEvent, 2);
  }
  Wrap(L, table, ".collector", CheckedCollector, 0);
}

// The "tolua" table's functions, each with the arguments it needs.
int CheckedToluaFunction(lua_State* L) {
  const char* name = lua_tostring(L, lua_upvalueindex(3));
  // A name that no branch below handles leaves this false and is refused.
  bool ok = false;
  if (std::strcmp(name, "type") == 0) {
    ok = lua_gettop(L) >= 1;
  } else if (std::strcmp(name, "takeownership") == 0 || std::strcmp(name, "releaseownership") == 0 ||
             std::strcmp(name, "getpeer") == 0) {
    ok = IsToluaObject(L, 1);
  } else if (std::strcmp(name, "setpeer") == 0) {
    // An explicit nil is accepted, but a missing second argument is not, since lua_isnil is false
    // for an absent value.
    ok = IsToluaObject(L, 1) && (lua_istable(L, 2) || lua_isnil(L, 2));
  } else if (std::strcmp(name, "cast") == 0) {
    ok = IsToluaObject(L, 1) && lua_type(L, 2) == LUA_TSTRING;
  } else if (std::strcmp(name, "inherit") == 0) {
    ok = lua_istable(L, 1) && IsToluaObject(L, 2);
  }
  if (!ok) return luaL_error(L, "tolua.%s: wrong arguments", name);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

void GuardToluaHelpers(lua_State* L) {
  const int top = lua_gettop(L);
  // Every class table is in the registry under its name, and names itself there.
  std::vector<std::string> classes;
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    // The key's type is tested before lua_tostring touches it, because converting a number key in
    // place would confuse lua_next.
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      lua_pushvalue(L, -1);
      lua_rawget(L, LUA_REGISTRYINDEX);
      // The stack holds key, table and the name found under that table; only when name and key are
      // equal is the entry a class table.
      if (lua_type(L, -1) == LUA_TSTRING && lua_rawequal(L, -1, -3)) classes.emplace_back(lua_tostring(L, -3));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  for (const std::string& name : classes) {
    lua_getfield(L, LUA_REGISTRYINDEX, name.c_str());
    GuardTable(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  // The global table's module events.
  if (lua_getmetatable(L, LUA_GLOBALSINDEX)) {
    GuardTable(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  lua_getglobal(L, "tolua");
  if (lua_istable(L, -1)) {
    const int tolua = lua_gettop(L);
    for (const char* name : {"type", "takeownership", "releaseownership", "getpeer", "setpeer", "cast", "inherit"}) {
      lua_pushstring(L, name);
      Wrap(L, tolua, name, CheckedToluaFunction, 1);
    }
  }
  lua_settop(L, top);
}
