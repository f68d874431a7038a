#pragma once
// What the bindings share. Each binding tests all its arguments before it acts, in the shape
// tolua++ generates; the error leaves through longjmp, so nothing with a destructor lives in
// these frames.
#include <tolua++.h>

#include <cstdint>
#include <string_view>

#include "bindings/tolua_number.h"

#define CHECK_ARGS(binding, test)                                     \
  tolua_Error tolua_err;                                              \
  if (!(test)) {                                                      \
    tolua_error(L, "#ferror in function '" binding "'.", &tolua_err); \
    return 0;                                                         \
  }

#define NO_ARGS(binding) CHECK_ARGS(binding, tolua_isnoobj(L, 1, &tolua_err))

// A string argument; nil reads as no text.
inline const char* TextArgument(lua_State* L, int index) {
  const char* text = tolua_tostring(L, index, nullptr);
  return text ? text : "";
}

// A number argument in single precision.
inline float SingleArgument(lua_State* L, int index) { return static_cast<float>(tolua_tonumber(L, index, 0)); }

inline int32_t IntegerArgument(lua_State* L, int index) {
  return ScriptNumberToInt32(tolua_tonumber(L, index, 0));
}

// A grid coordinate from a script's: scripts count two cells short; the invalid coordinate
// (0x80000000) stays.
inline int32_t GridCoordinateArgument(lua_State* L, int index) {
  const int32_t script = IntegerArgument(L, index);
  return script == INT32_MIN ? script : static_cast<int32_t>(static_cast<uint32_t>(script) + 2u);
}

// A binding's one result; each answers the count of results pushed.
inline int PushInteger(lua_State* L, int32_t value) {
  tolua_pushnumber(L, value);
  return 1;
}

inline int PushBoolean(lua_State* L, bool value) {
  tolua_pushboolean(L, value ? 1 : 0);
  return 1;
}

// Bytes as they are, NULs included.
inline int PushText(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}
