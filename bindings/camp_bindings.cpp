#include "bindings/camp_bindings.h"

#include <lauxlib.h>
#include <lua.h>

#include <cstdint>
#include <vector>

#include "camp/system/camp_opening.h"

namespace {

constexpr int kBarnKind = 7;

// A table's entries 1 to its length that are numbers, one number, or none.
std::vector<int32_t> read_ids(lua_State* L, int index) {
  std::vector<int32_t> ids;
  if (lua_istable(L, index)) {
    const int length = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= length; ++i) {
      lua_rawgeti(L, index, i);
      if (lua_type(L, -1) == LUA_TNUMBER) ids.push_back(static_cast<int32_t>(lua_tointeger(L, -1)));
      lua_pop(L, 1);
    }
  } else if (lua_type(L, index) == LUA_TNUMBER) {
    ids.push_back(static_cast<int32_t>(lua_tointeger(L, index)));
  }
  return ids;
}

}  // namespace

int DAT_Camp(lua_State* L) {
  // The whole number: a kind cut to 32 bits would turn 4294967297 into the camp.
  const int64_t kind = luaL_optinteger(L, 1, 0);
  const std::vector<int32_t> ids = read_ids(L, 2);
  // A number is taken as its text; anything else gives no name.
  velkor::basic_string_t<char> name;
  if (kind == kBarnKind && lua_isstring(L, 2)) name = velkor::basic_string_t<char>(lua_tostring(L, 2));
  lua_settop(L, 0);
  const bool opened = velkor::camp::open_script_facility(kind, ids, name);
  lua_pushboolean(L, opened ? 1 : 0);
  return 1;
}
