#pragma once
// Glue for engine code that calls script globals back: a scoped protected call that puts the
// Lua stack back whatever happens, its result record, the once-per-state binding runner, a
// stack index record and a ring that keeps returned C strings alive.
#include <functional>
#include <string>

#include "vlib/noncopyable.h"

struct lua_State;

namespace velkor::lua {

class call_result_t {
 public:
  call_result_t() = default;
  call_result_t(lua_State* state, int base, int count, bool success)
      : state(state), base(base), count(count), success(success) {}
  call_result_t(call_result_t&& other) noexcept;
  call_result_t& operator=(call_result_t&& other) noexcept;
  call_result_t(const call_result_t&) = delete;
  call_result_t& operator=(const call_result_t&) = delete;
  ~call_result_t();

  // The i-th result (from 1) lies at this stack index while the record lives.
  int index(int i) const { return base + i; }

  lua_State* state = nullptr;
  int base = -1;
  int count = 0;
  bool success = false;
};

// Made on a state, the caller pushes the function and its arguments above the base, then calls.
class call_t : private velkor::noncopyable {
 public:
  explicit call_t(lua_State* state);
  virtual ~call_t();

  // As call(), but a missing function (nil just above the base) with skip_if_missing set is a
  // success with no results.
  virtual call_result_t check_result(bool skip_if_missing);
  virtual call_result_t call();

  lua_State* state() const { return state_; }
  int base() const { return base_; }

 private:
  lua_State* state_;
  int base_;
};

// A relative stack index made absolute; restore_top() puts the stack back to it.
struct stack_index_t {
  stack_index_t(lua_State* state, int index);
  void restore_top() const;
  lua_State* state;
  int index;
};

// Pushes the global `name` through a protected call, since a metatable a script set on the
// globals table may raise an error (or run anything) on the look-up. Returns 0 with the value
// pushed, or the call's status with its error message pushed (made by `handler` when not 0).
int push_global(lua_State* state, const char* name, int handler);

// Runs `function` once per state, marked by a light userdata under the global `key`.
void run_once(lua_State* state, const char* key, const std::function<void(lua_State*)>& function);

}  // namespace velkor::lua

// Moves the string into a ring of 32 and returns its text, valid until 32 more are kept.
const char* KeepTemporaryString(std::string& text);
