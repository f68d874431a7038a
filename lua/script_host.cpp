/*
 * Owns the Lua state and is the way into it for the rest of the program: it creates the state,
 * runs script resources in it and calls global functions by name. Start-up makes the host, then
 * the state, then loads the global script and calls its entry functions. Loads and calls share one
 * pattern: reset the error count, remember the stack top, push the message handler, run protected,
 * and restore the top on each way out. Errors end as a log line and a raised count, and that count
 * also decides whether a load or call that reached its end has succeeded.
 */
#include "lua/script_host.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "lua/bit_library.h"
#include "lua/fpu_precision.h"
#include "lua/global_utilities.h"
#include "lua/lua.h"
#include "lua/lua_call.h"
#include "lua/lua_error_text.h"
#include "lua/lua_globals.h"
#include "lua/precompiled_chunks.h"
#include "lua/runaway_script_guard.h"
#include "lua/script_variables.h"
#include "vlib/text/cp932_cut.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/links_record.h"
#include "vlib/files/resource_names.h"

CScriptManager* LuaScript = nullptr;
int ScriptErrorCount = 0;
bool ScriptInitDone = false;

namespace {

// Independent of the host's lifetime. It must be filled before InitScript, or the new state gets
// no bindings and the host no event callback.
script_host_links_t hostLinks;

// Everything a new state gets before the bindings, run under lua_cpcall so that a failure
// (only memory can fail here) is an error result rather than the panic path.
int SetUpState(lua_State* state) {
  // The libraries come first: the next three calls replace their functions, and opening the
  // libraries later would bring the stock ones back.
  luaL_openlibs(state);
  CloseOutsideAccess(state);
  RefusePrecompiledChunks(state);
  GuardAgainstRunawayScripts(state);
  lua_pushcfunction(state, LuaPrint);
  lua_setglobal(state, "print");
  OpenBitLibraries(state);
  lua_pushcfunction(state, LuaCoroutineResume);
  lua_setglobal(state, "coroutine_resume");
  if (hostLinks.register_bindings) hostLinks.register_bindings(state);
  return 0;
}


std::string CallingFunctionText(const char* name) {
  return CutCp932(std::string("calling function<") + (name ? name : "") + ">", 299);
}

}  // namespace

void SetScriptHostLinks(const script_host_links_t& links) {
  links_record::Installer install("script_host_links_t");
  install.Pointer("register_bindings", hostLinks.register_bindings, links.register_bindings);
  install.Pointer("event_callback", hostLinks.event_callback, links.event_callback);
  install.Pointer("register_named_bindings", hostLinks.register_named_bindings, links.register_named_bindings);
  install.Pointer("request_text_input", hostLinks.request_text_input, links.request_text_input);
  install.Pointer("take_text_input", hostLinks.take_text_input, links.take_text_input);
}
// A new link changes the size and stops the build until it has its own install line above and the
// 5 is raised.
static_assert(sizeof(script_host_links_t) == 5 * sizeof(void (*)()), "every member is installed above");
const script_host_links_t& ScriptHostLinks() { return hostLinks; }

int CScriptManager::send_event(int code, int flag) {
  if (!event_callback) return 1;
  return event_callback(this, code, flag, event_user);
}

ScriptValue ScriptValue::Boolean(bool value) {
  ScriptValue v;
  v.kind = kScriptBoolean;
  v.payload.boolean = value;
  return v;
}

ScriptValue ScriptValue::Number(double value) {
  ScriptValue v;
  v.kind = kScriptNumber;
  v.payload.number = value;
  return v;
}

// The length travels with the text, so a string with zero bytes inside reaches Lua whole.
ScriptValue ScriptValue::String(std::string value) {
  ScriptValue v;
  v.kind = kScriptString;
  v.text = std::move(value);
  return v;
}

// The results of the start-up scripts are not looked at: once the host exists, the answer is true
// even if one of them failed.
bool InitScript() {
  if (LuaScript) return true;
  LuaScript = new CScriptManager();
  CreateLuaState();
  // Has to follow CreateLuaState, which clears the callback.
  LuaScript->event_callback = hostLinks.event_callback;
  LuaScript->event_user = 0;
  LoadScript(GetResourcePathA(6, "_global"));
  bind_to_global_for_lua();
  ScriptCallRequest reload;
  reload.name = "reload";
  CallLuaFunction(reload);
  // A host created again after ReleaseScript calls "reload" but not "init". The flag is set even
  // when "init" is missing or fails, so it is not tried twice.
  if (!ScriptInitDone) {
    ScriptCallRequest init;
    init.name = "init";
    CallLuaFunction(init);
    ScriptInitDone = true;
  }
  RegisterDefaultGlobalVarNames();
  return true;
}

bool CreateLuaState() {
  if (!LuaScript) return false;
  ResetScriptHost();
  ScriptErrorCount = 0;
  // Without memory for a state the pointer stays null, and LoadScript and CallLuaFunction answer
  // false.
  if (lua_State* state = luaL_newstate()) {
    // Stored before the set-up runs, so that bindings can already reach the state through the
    // host.
    LuaScript->state = state;
    LuaScript->message_handler = LuaTraceback;
    // Reached by an error outside any protected call; Lua ends the process once this function
    // returns.
    lua_atpanic(state, LuaPrint);
    if (const int status = lua_cpcall(state, SetUpState, nullptr); status != 0) {
      ReportScriptError(state, status, "creating state");
      lua_settop(state, 0);
    }
  }
  LuaScript->event_callback = nullptr;
  LuaScript->event_user = 0;
  LuaScript->events_enabled = true;
  return true;
}

void ResetScriptHost() {
  if (!LuaScript) return;
  // Closing runs the scripts' remaining finalizers, so the host's fields are cleared only
  // afterwards.
  if (LuaScript->state) lua_close(LuaScript->state);
  LuaScript->state = nullptr;
  LuaScript->message_handler = nullptr;
  LuaScript->stack.clear();
  // The set describes the closed state; if it were kept, LoadScript would skip these scripts in
  // the next one.
  LuaScript->loaded.clear();
}

void ReleaseScript() {
  if (LuaScript) {
    ResetScriptHost();
    delete LuaScript;
    LuaScript = nullptr;
  }
  ClearScriptVars();
}

bool LoadScript(const char* name) {
  if (!LuaScript || !LuaScript->state || !name) return false;
  if (LuaScript->loaded.count(name)) return true;
  uint32_t size = 0;
  char* bytes = static_cast<char*>(LoadWholeFile(name, &size, 0));
  // An empty file is treated like a missing one. Neither raises ScriptErrorCount, so the caller
  // learns of it only by the answer.
  if (!bytes || size == 0) {
    std::free(bytes);
    LogPrintf("error: LoadScript: script is not found. %s", name);
    return false;
  }
  lua_State* state = LuaScript->state;
  ScriptErrorCount = 0;
  const int top = lua_gettop(state);
  // The handler must lie below the chunk, since lua_pcall takes the function from the top and the
  // handler by its index.
  lua_pushcfunction(state, LuaScript->message_handler);
  const int handler = lua_gettop(state);
  int status;
  if (IsPrecompiledChunk(bytes, size)) {
    // Pushed without logging, because the error path below logs and counts it.
    PushPrecompiledRefusal(state, name);
    status = LUA_ERRSYNTAX;
  } else {
    status = luaL_loadbuffer(state, bytes, size, name);
  }
  if (status != 0) {
    ReportScriptError(state, status, "loading buffer");
    lua_settop(state, top);
    std::free(bytes);
    return false;
  }
  {
    FpuPrecision53 precision;
    status = lua_pcall(state, 0, 0, handler);
  }
  if (status != 0) {
    ReportScriptError(state, status, "executing buffer");
    lua_settop(state, top);
    std::free(bytes);
    return false;
  }
  lua_settop(state, top);
  std::free(bytes);
  // The script may have reached its end although something it called reported an error. It then
  // stays out of the set, and the next request runs it again.
  if (ScriptErrorCount != 0) return false;
  LuaScript->loaded.insert(name);
  return true;
}

bool CallLuaFunction(const ScriptCallRequest& request) {
  if (!LuaScript || !LuaScript->state) return false;
  lua_State* state = LuaScript->state;
  ScriptErrorCount = 0;
  const int top = lua_gettop(state);
  lua_pushcfunction(state, LuaScript->message_handler);
  const int handler = lua_gettop(state);
  if (const int status = velkor::lua::push_global(state, request.name, handler); status != 0) {
    ReportScriptError(state, status, CallingFunctionText(request.name).c_str());
    lua_settop(state, top);
    return false;
  }
  // A missing function leaves no Lua message, so this line is logged and counted directly.
  if (!lua_isfunction(state, -1)) {
    LogPrintf("%s : %s : %s", kScriptSourcePath, CallingFunctionText(request.name).c_str(),
              "the function not found.");
    ++ScriptErrorCount;
    lua_settop(state, top);
    return false;
  }
  FpuPrecision53 precision;
  int count = 0;
  if (request.arguments) {
    lua_checkstack(state, static_cast<int>(request.arguments->size()) + 1);
    for (const ScriptValue& value : *request.arguments) {
      switch (value.kind) {
        case kScriptBoolean:
          lua_pushboolean(state, value.payload.boolean);
          break;
        case kScriptNumber:
          lua_pushnumber(state, value.payload.number);
          break;
        case kScriptString:
          lua_pushlstring(state, value.text.data(), value.text.size());
          break;
        // Any other kind still fills its place with nil, so the arguments after it keep their
        // positions.
        default:
          lua_pushnil(state);
          break;
      }
      ++count;
    }
  }
  // Lua fits the results to result_count: missing ones become nil, surplus ones are dropped.
  const int status = lua_pcall(state, count, request.result_count, handler);
  if (status != 0) {
    ReportScriptError(state, status, CallingFunctionText(request.name).c_str());
    lua_settop(state, top);
    return false;
  }
  // Results are appended; what the caller's vector already holds stays in front.
  if (request.results) {
    for (int i = 0; i < request.result_count; ++i) {
      // The results replace the function and its arguments just above the handler. On an empty
      // stack the handler is 1 and the function 2, so two results lie at 2 and 3.
      const int index = handler + 1 + i;
      // The type is asked first because a conversion would also accept a string such as "5" as a
      // number.
      switch (lua_type(state, index)) {
        case LUA_TBOOLEAN:
          request.results->push_back(ScriptValue::Boolean(lua_toboolean(state, index) != 0));
          break;
        case LUA_TNUMBER:
          request.results->push_back(ScriptValue::Number(lua_tonumber(state, index)));
          break;
        case LUA_TSTRING: {
          size_t length = 0;
          const char* text = lua_tolstring(state, index, &length);
          request.results->push_back(ScriptValue::String(std::string(text, length)));
          break;
        }
        // Tables, functions and userdata cannot leave the state this way and arrive as nil.
        default:
          request.results->push_back(ScriptValue());
          break;
      }
    }
  }
  lua_settop(state, top);
  // False is possible with the results filled in, when an error was reported during a call that
  // itself returned.
  return ScriptErrorCount == 0;
}

// The message stays on the stack; the callers here drop it by resetting the top.
void ReportScriptError(lua_State* state, int status, const char* where) {
  LogScriptError(state, status, where);
  ++ScriptErrorCount;
}

void LogScriptError(lua_State* state, int status, const char* where) {
  const char* status_text = "";
  switch (status) {
    case LUA_ERRRUN:
      status_text = "SCRIPT RUNTIME ERROR";
      break;
    case LUA_ERRSYNTAX:
      status_text = "SCRIPT SYNTAX ERROR";
      break;
    case LUA_ERRMEM:
      status_text = "SCRIPT MEMORY ERROR";
      break;
    case LUA_ERRFILE:
      status_text = "SCRIPT FILE ERROR";
      break;
    default:
      break;
  }
  // An error value that is neither a string nor a number has no text, so the line ends after the
  // status.
  const char* message = state ? lua_tostring(state, -1) : nullptr;
  const std::string detail =
      CutCp932(std::string(status_text) + " : " + (message ? message : ""), 4095);
  LogPrintf("%s : %s : %s", kScriptSourcePath, where ? where : "", detail.c_str());
}
