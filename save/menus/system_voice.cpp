/*
 * Offers a menu sound to the script's `system_voice` table and plays the fallback if the script
 * does not take it. A missing table or function, or a Lua error, counts as not taken.
 */
#include "save/menus/system_voice.h"

#include "lua/lua.h"
#include "lua/script_host.h"
#include "save/menus/toplevel_links.h"

namespace velkor::save {
namespace {

// Leaves its values on the stack on every path; SystemVoice restores the top afterwards.
bool CallVoice(lua_State* L, const char* name) {
  lua_getglobal(L, "system_voice");
  if (!lua_istable(L, -1)) return false;
  lua_getfield(L, -1, name);
  if (!lua_isfunction(L, -1)) return false;
  int handler = 0;
  if (LuaScript->message_handler != nullptr) {
    lua_pushcfunction(L, LuaScript->message_handler);
    lua_insert(L, -2);
    handler = lua_gettop(L) - 1;
  }
  // On an empty stack with a handler: table 1, handler 2, function 3. Results replace the
  // function, so one result gives 3 - 3 + 1 = 1.
  const int base = lua_gettop(L);  // the function's slot
  if (lua_pcall(L, 0, LUA_MULTRET, handler) != 0) return false;
  const int results = lua_gettop(L) - base + 1;
  return results > 0 && lua_toboolean(L, -1) != 0;
}

}  // namespace

bool SystemVoice(const char* name, const char* fallback) {
  bool voiced = false;
  if (LuaScript != nullptr && LuaScript->state != nullptr && name != nullptr) {
    lua_State* L = LuaScript->state;
    const int top = lua_gettop(L);
    if (lua_checkstack(L, 4)) voiced = CallVoice(L, name);
    lua_settop(L, top);
  }
  if (voiced) return true;
  if (fallback != nullptr) PlaySystemSound(fallback);
  return false;
}

}  // namespace velkor::save
