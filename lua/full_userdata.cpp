/*
 * Gives shared engine objects to Lua as userdata blocks that each hold one strong reference.
 * push() builds the block, fills the class's metatable on the first push of that class in a state,
 * and attaches it. The collector set as __gc in that metatable then drops the reference.
 */
#include "lua/full_userdata.h"

#include <cstring>
#include <new>
#include <typeinfo>

#include "lua/lua.h"

namespace velkor::lua {

namespace {

// The block Lua owns: a shared pointer's two words.
struct userdata_block_t {
  std::shared_ptr<full_userdata_t> reference;
};
static_assert(sizeof(userdata_block_t) == 16 || sizeof(void*) == 4, "object and control block pointers");

}  // namespace

void full_userdata_t::push(lua_State* state) {
  std::shared_ptr<full_userdata_t> self = shared_from_this();
  const char* type_name = typeid(*this).name();
  void* memory = lua_newuserdata(state, sizeof(userdata_block_t));
  new (memory) userdata_block_t{std::move(self)};
  if (luaL_newmetatable(state, type_name)) {
    const int metatable = lua_gettop(state);
    lua_pushvalue(state, metatable);
    lua_setfield(state, metatable, "__index");
    lua_pushcfunction(state, collect_full_userdata);
    lua_setfield(state, metatable, "__gc");
    fill_methods(state, metatable, metatable, metatable);
    // lua_setmetatable below takes the metatable from the top and the block from just under it, so
    // leftovers of fill_methods must go.
    lua_settop(state, metatable);
  }
  lua_setmetatable(state, -2);
}

int collect_full_userdata(lua_State* state) {
  if (lua_gettop(state) >= 1 && lua_type(state, 1) == LUA_TUSERDATA) {
    auto* block = static_cast<userdata_block_t*>(lua_touserdata(state, 1));
    // reset(), not the destructor: a script can call the collector itself, more than once.
    if (block && lua_objlen(state, 1) == sizeof(userdata_block_t)) block->reference.reset();
  }
  lua_settop(state, 0);
  return 0;
}

}  // namespace velkor::lua
