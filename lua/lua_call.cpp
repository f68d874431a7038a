/*
 * Lets engine code call script functions and puts the Lua stack back afterwards. A call_t notes
 * the stack top as its base, the caller pushes a function and arguments, and call() hands the duty
 * of restoring that base to the returned call_result_t, whose values stay readable while it lives.
 * The rest looks up globals under protection, runs a binding once per state and keeps C strings
 * for a while.
 */
#include "lua/lua_call.h"

#include <array>
#include <mutex>

#include "lua/fpu_precision.h"
#include "lua/lua.h"
#include "lua/script_host.h"

namespace velkor::lua {

call_result_t::call_result_t(call_result_t&& other) noexcept
    : state(other.state), base(other.base), count(other.count), success(other.success) {
  other.state = nullptr;
  other.base = -1;
  other.count = 0;
  other.success = false;
}

call_result_t& call_result_t::operator=(call_result_t&& other) noexcept {
  if (this != &other) {
    if (state && base >= 0) lua_settop(state, base);
    state = other.state;
    base = other.base;
    count = other.count;
    success = other.success;
    other.state = nullptr;
    other.base = -1;
    other.count = 0;
    other.success = false;
  }
  return *this;
}

call_result_t::~call_result_t() {
  if (state && base >= 0) lua_settop(state, base);
}

call_t::call_t(lua_State* state) : state_(state), base_(state ? lua_gettop(state) : -1) {}

call_t::~call_t() {
  if (state_ && base_ >= 0) lua_settop(state_, base_);
}

call_result_t call_t::check_result(bool skip_if_missing) {
  if (state_ && base_ >= 0 && skip_if_missing && lua_isnil(state_, base_ + 1)) {
    lua_settop(state_, base_);
    const int base = base_;
    base_ = -1;
    return call_result_t(state_, base, 0, true);
  }
  return call();
}

call_result_t call_t::call() {
  if (!state_ || base_ < 0) return call_result_t();
  // With nothing pushed a nil is called, which ends as an ordinary error result.
  if (lua_gettop(state_) <= base_) lua_pushnil(state_);
  int handler = 0;
  if (LuaScript && LuaScript->message_handler && lua_checkstack(state_, 1)) {
    lua_pushcfunction(state_, LuaScript->message_handler);
    // The handler goes under the function. With base 3 and two arguments the top is then 7, so
    // arguments is 7 - 3 - 1 - 1 = 2.
    lua_insert(state_, base_ + 1);
    handler = base_ + 1;
  }
  int status;
  {
    FpuPrecision53 precision;
    const int arguments = lua_gettop(state_) - base_ - 1 - (handler ? 1 : 0);
    status = lua_pcall(state_, arguments, LUA_MULTRET, handler);
  }
  // Taking the handler out moves the results down, so that the first lies at base + 1 as index()
  // expects.
  if (handler) lua_remove(state_, handler);
  const int base = base_;
  // Cleared so that this object's destructor does not cut off the results the record now owns.
  base_ = -1;
  return call_result_t(state_, base, lua_gettop(state_) - base, status == 0);
}

// Pseudo-indices such as the globals table pass unchanged; with 5 values on the stack, -2 becomes
// 4.
stack_index_t::stack_index_t(lua_State* state, int index)
    : state(state), index(index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index) {}

void stack_index_t::restore_top() const { lua_settop(state, index); }

namespace {

int GetGlobalOfArgument(lua_State* state) {
  lua_gettable(state, LUA_GLOBALSINDEX);
  return 1;
}

}  // namespace

int push_global(lua_State* state, const char* name, int handler) {
  lua_pushcfunction(state, GetGlobalOfArgument);
  lua_pushstring(state, name ? name : "");
  FpuPrecision53 precision;
  return lua_pcall(state, 1, 1, handler);
}

void run_once(lua_State* state, const char* key, const std::function<void(lua_State*)>& function) {
  if (!state) return;
  const int top = lua_gettop(state);
  lua_getglobal(state, key);
  void* const mark = reinterpret_cast<void*>(&run_once);
  if (lua_islightuserdata(state, -1) && lua_touserdata(state, -1) == mark) {
    lua_settop(state, top);
    return;
  }
  // Marked before the run, so that a function that comes back here with the same key is not
  // started twice.
  lua_pushlightuserdata(state, mark);
  lua_setglobal(state, key);
  lua_settop(state, top);
  function(state);
  lua_settop(state, top);
}

}  // namespace velkor::lua

const char* KeepTemporaryString(std::string& text) {
  static const char kEmpty[] = "";
  if (text.empty()) return kEmpty;
  static constinit std::mutex lock;
  static std::array<std::string, 32> ring;
  static size_t next = 0;
  std::lock_guard<std::mutex> guard(lock);
  // Reusing the slot ends the text handed out 32 non-empty strings ago.
  std::string& slot = ring[next];
  next = (next + 1) % ring.size();
  slot = std::move(text);
  text.clear();
  return slot.c_str();
}
