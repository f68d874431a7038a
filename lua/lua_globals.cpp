/*
 * Gives scripts their print and coroutine_resume, and puts one refusing function in place of the
 * library functions that reach outside the program. Lua calls the first two with their arguments
 * on its stack. A resume checks the coroutine's condition, moves the arguments to its stack, runs
 * it, and moves the results or an error text back; the nesting depth is one counter for all
 * states. The replacement edits the tables of the libraries, so these must be open before it runs.
 */
#include "lua/lua_globals.h"

#include <string>

#include "lua/fpu_precision.h"
#include "lua/lua.h"
#include "lua/lua_error_text.h"
#include "vlib/log.h"

namespace {

int resumeDepth = 0;

enum CoroutineStatus { kRunning, kSuspended, kNormal, kDead };
const char* const kStatusNames[] = {"running", "suspended", "normal", "dead"};

// Lua's status 0 covers three cases: a live frame means the coroutine has itself resumed another
// one (normal); without a frame, an empty stack means its body has returned (dead), and a filled
// one holds a body that has not started (suspended).
CoroutineStatus StatusOf(lua_State* caller, lua_State* co) {
  if (caller == co) return kRunning;
  switch (lua_status(co)) {
    case LUA_YIELD:
      return kSuspended;
    case 0: {
      lua_Debug ar;
      if (lua_getstack(co, 0, &ar) > 0) return kNormal;
      return lua_gettop(co) == 0 ? kDead : kSuspended;
    }
    default:
      return kDead;
  }
}

int RefuseOutsideAccess(lua_State* state) {
  const char* name = lua_tostring(state, lua_upvalueindex(1));
  LogPrintf("%s : %s is not available to scripts.", "script\\LuaScript", name ? name : "?");
  return luaL_error(state, "%s is not available to scripts.", name ? name : "?");
}

// The shown name becomes the closure's upvalue, so one C function serves every field. Where the
// library table is absent, nothing is replaced.
void ReplaceField(lua_State* state, const char* table, const char* field, const char* shown) {
  lua_getglobal(state, table);
  if (lua_istable(state, -1)) {
    lua_pushstring(state, shown);
    lua_pushcclosure(state, RefuseOutsideAccess, 1);
    lua_setfield(state, -2, field);
  }
  lua_pop(state, 1);
}

}  // namespace

int LuaPrint(lua_State* state) {
  FpuPrecision53 precision;
  const int count = lua_gettop(state);
  std::string line;
  lua_getglobal(state, "tostring");
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(state, -1);
    lua_pushvalue(state, i);
    const char* text = nullptr;
    // If a __tostring raises, the error is swallowed: the argument adds no text but keeps its tab.
    if (lua_isfunction(state, -2) && lua_pcall(state, 1, 1, 0) == 0) {
      text = lua_tostring(state, -1);
    }
    if (i > 1) line += '\t';
    if (text) line += text;
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  line += "\r\n";
  LogWriteA(line.c_str());
  return 0;
}

int LuaCoroutineResume(lua_State* state) {
  lua_State* co = lua_tothread(state, 1);
  if (!co) return luaL_argerror(state, 1, "coroutine expected");
  const int count = lua_gettop(state) - 1;
  const CoroutineStatus status = StatusOf(state, co);
  if (!lua_checkstack(co, count)) return luaL_error(state, "too many arguments to resume");
  if (status != kSuspended) {
    lua_pushboolean(state, 0);
    lua_pushfstring(state, "cannot resume %s coroutine", kStatusNames[status]);
    return 2;
  }
  if (resumeDepth >= kMaxResumeDepth) return luaL_error(state, "C stack overflow");
  lua_xmove(state, co, count);
  // Hands the resumer's count of nested C calls to the coroutine, so that Lua's own limit keeps
  // counting across both.
  lua_setlevel(state, co);
  ++resumeDepth;
  const int result = lua_resume(co, count);
  --resumeDepth;
  if (result == 0 || result == LUA_YIELD) {
    const int results = lua_gettop(co);
    if (!lua_checkstack(state, results + 1)) return luaL_error(state, "too many results to resume");
    lua_pushboolean(state, 1);
    lua_xmove(co, state, results);
    return results + 1;
  }
  // A failed coroutine keeps its frames, so its call stack can still be written after the message
  // has moved over.
  lua_xmove(co, state, 1);
  {
    const std::string text = BuildLuaErrorText(state, co);
    lua_pop(state, 1);
    lua_pushboolean(state, 0);
    lua_pushlstring(state, text.data(), text.size());
  }
  return 2;
}

void CloseOutsideAccess(lua_State* state) {
  ReplaceField(state, "os", "execute", "os.execute");
  ReplaceField(state, "io", "popen", "io.popen");
  ReplaceField(state, "package", "loadlib", "package.loadlib");
  // A script's own hook would replace the one that stops runaway scripts; a userdata given
  // another metatable, or the registry's class tables rewritten, would make the bindings read
  // one object as another.
  ReplaceField(state, "debug", "sethook", "debug.sethook");
  ReplaceField(state, "debug", "setmetatable", "debug.setmetatable");
  ReplaceField(state, "debug", "getregistry", "debug.getregistry");
  lua_getglobal(state, "package");
  if (lua_istable(state, -1)) {
    lua_getfield(state, -1, "loaders");
    if (lua_istable(state, -1)) {
      // Loaders 3 and 4 open C libraries; 1 (preload) and 2 (Lua files) stay.
      for (int i = 3; i <= 4; ++i) {
        // require calls the loaders in order, so a module that 1 and 2 do not find ends with this
        // error instead of the list of tried files.
        lua_pushstring(state, "require of a C library");
        lua_pushcclosure(state, RefuseOutsideAccess, 1);
        lua_rawseti(state, -2, i);
      }
    }
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
}
