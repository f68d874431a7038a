#include "lua/runaway_script_guard.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/win/close_watch.h"
#include "platform/win/message_queue.h"
#include "lua/lua.h"
#include "vlib/log.h"

namespace {

namespace win = platform::win;

// The look of the queue after which a long run was logged: one line per run.
uint64_t longRunLoggedLook = 0;

void SetCheckInterval(lua_State* state, int instructions);

void RunawayHook(lua_State* state, lua_Debug* event) {
  uint32_t look = 0;
  uint64_t lookNumber = 0;
  if (!win::LastQueueLook(&look, &lookNumber)) return;
  const uint32_t running = win::GetTickCount() - look;
  if (running >= kRunawayCloseCheckMs && win::CloseRequestWaiting()) {
    // From now on every instruction ends it, so that a pcall in a loop cannot catch it for ever.
    SetCheckInterval(state, 1);
    luaL_error(state, "%s", kScriptStoppedForCloseText);
    return;
  }
  if (lua_gethookcount(state) != kRunawayCheckInstructions) SetCheckInterval(state, kRunawayCheckInstructions);
  if (running < kRunawayLogMs || longRunLoggedLook == lookNumber) return;
  longRunLoggedLook = lookNumber;
  const char* source = "?";
  int line = -1;
  if (lua_getinfo(state, "Sl", event)) {
    source = event->source ? event->source : "?";
    if (*source == '@' || *source == '=') ++source;
    line = event->currentline;
  }
  LogPrintf("script has been running for %u s without returning: %.200s line %d", running / 1000, source, line);
}

void SetCheckInterval(lua_State* state, int instructions) {
  lua_sethook(state, RunawayHook, LUA_MASKCOUNT, instructions);
}

// string.rep(s, n) with its result bounded: an empty string repeated 10^15 times never returns.
int BoundedRepeat(lua_State* state) {
  size_t length = 0;
  const char* text = luaL_checklstring(state, 1, &length);
  const lua_Number count = luaL_checknumber(state, 2);
  if (length == 0 || !(count >= 1)) {
    lua_pushliteral(state, "");
    return 1;
  }
  if (count > static_cast<lua_Number>(kMaxRepeatedStringBytes / length)) {
    // Lua's formatter knows %d but no long.
    static_assert(kMaxRepeatedStringBytes <= static_cast<unsigned long>(INT_MAX));
    return luaL_error(state, "string.rep: result too large (%d bytes at most)",
                      static_cast<int>(kMaxRepeatedStringBytes));
  }
  const size_t times = static_cast<size_t>(count);
  luaL_Buffer buffer;
  luaL_buffinit(state, &buffer);
  for (size_t i = 0; i < times; ++i) luaL_addlstring(&buffer, text, length);
  luaL_pushresult(&buffer);
  return 1;
}

}  // namespace

void GuardAgainstRunawayScripts(lua_State* state) {
  SetCheckInterval(state, kRunawayCheckInstructions);
  lua_getglobal(state, "string");
  if (lua_istable(state, -1)) {
    lua_pushcfunction(state, BoundedRepeat);
    lua_setfield(state, -2, "rep");
  }
  lua_pop(state, 1);
}
