#include "bindings/game_data_bindings.h"

#include <tolua++.h>

#include "bindings/argument_checks.h"
#include "data/variable_bindings.h"

namespace data = velkor::data;

int tolua_DAT_GetSigned(lua_State* L) {
  CHECK_ARGS("DAT_GetSigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetSigned(tolua_tonumber(L, 1, 0)));
  return 1;
}

int tolua_DAT_GetUnsigned(lua_State* L) {
  CHECK_ARGS("DAT_GetUnsigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetUnsigned(tolua_tonumber(L, 1, 0)));
  return 1;
}

int tolua_DAT_SetSigned(lua_State* L) {
  CHECK_ARGS("DAT_SetSigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  data::DAT_SetSigned(tolua_tonumber(L, 1, 0), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua_DAT_SetUnsigned(lua_State* L) {
  CHECK_ARGS("DAT_SetUnsigned", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                    tolua_isnoobj(L, 3, &tolua_err));
  data::DAT_SetUnsigned(tolua_tonumber(L, 1, 0), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua_DAT_GetReal(lua_State* L) {
  CHECK_ARGS("DAT_GetReal", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetReal(tolua_tonumber(L, 1, 0)));
  return 1;
}

int tolua_DAT_SetReal(lua_State* L) {
  CHECK_ARGS("DAT_SetReal", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                tolua_isnoobj(L, 3, &tolua_err));
  data::DAT_SetReal(tolua_tonumber(L, 1, 0), tolua_tonumber(L, 2, 0));
  return 0;
}

int tolua_DAT_GetString(lua_State* L) {
  CHECK_ARGS("DAT_GetString", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  const velkor::string_t& text = data::DAT_GetString(tolua_tonumber(L, 1, 0));
  lua_pushlstring(L, text.c_str(), text.length());
  return 1;
}

int tolua_DAT_SetString(lua_State* L) {
  CHECK_ARGS("DAT_SetString", tolua_isnumber(L, 1, 0, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                  tolua_isnoobj(L, 3, &tolua_err));
  // nil reads as no text, which empties the variable as the empty text does.
  size_t length = 0;
  const char* text = lua_isnil(L, 2) ? nullptr : lua_tolstring(L, 2, &length);
  data::DAT_SetString(tolua_tonumber(L, 1, 0), text, length);
  return 0;
}

int tolua_DAT_IsMazeLike(lua_State* L) {
  CHECK_ARGS("DAT_IsMazeLike", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushboolean(L, data::DAT_IsMazeLike());
  return 1;
}

int tolua_DAT_GetMazeRank(lua_State* L) {
  CHECK_ARGS("DAT_GetMazeRank", tolua_isnoobj(L, 1, &tolua_err));
  tolua_pushnumber(L, data::DAT_GetMazeRank());
  return 1;
}
