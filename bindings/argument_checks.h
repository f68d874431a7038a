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
inline float SingleArgument(lua_State* L, int index) { return ScriptNumberToFloat(tolua_tonumber(L, index, 0)); }

inline int32_t IntegerArgument(lua_State* L, int index) {
  return ScriptNumberToInt32(tolua_tonumber(L, index, 0));
}

// A time in seconds that the engine turns into milliseconds: NaN is no time, and beyond the
// 32-bit millisecond range it is held at that range's end.
inline double SecondsArgument(lua_State* L, int index) {
  const double seconds = tolua_tonumber(L, index, 0);
  if (seconds != seconds) return 0.0;
  return seconds < -4294967.0 ? -4294967.0 : seconds > 4294967.0 ? 4294967.0 : seconds;
}

// A volume percentage: the engine scales its 0..10000 levels by it, so it stays within 0..100.
inline int32_t PercentArgument(lua_State* L, int index) {
  const int32_t percent = IntegerArgument(L, index);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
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
