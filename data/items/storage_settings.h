#pragma once
// The storage limits that the scripts supply through their global DAT_GetStorageSettings, asked
// once after start-up and after each game-data reset.
#include <cstdint>

#include "lua/lua_call.h"

struct lua_State;

namespace velkor::data {

struct storage_settings_t {
  std::int32_t increment = 1;  // capacity per expansion flag set
  std::int32_t maximum = 1;    // the most that expansion flags may reach
  std::int32_t base = 1;       // capacity without expansion flags
  bool valid = false;          // the script answered with three numbers
};

// Calls the script's DAT_GetStorageSettings with no arguments, keeping every result; the
// results stay on the stack while the record lives. No state: no success, no results.
lua::call_result_t call_storage_settings(lua_State* state);

// The cached answer, asking the host's script first when a reset asked for it.
storage_settings_t get_storage_settings();

// The next get_storage_settings asks the script again; the cached values stay until it answers.
void ask_storage_settings_again();

// Back to a fresh process: no answer kept, the script asked at the next use (a test that gave
// settings puts the process back).
void forget_storage_settings();

}  // namespace velkor::data
