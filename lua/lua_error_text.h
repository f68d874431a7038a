#pragma once
// Script errors as log text: the message, then the Lua call stack with the upvalues and locals
// of every level.
#include <cstddef>
#include <ostream>
#include <string>

struct lua_State;

// The message handler of every protected call: replaces the message by the full error text.
int LuaTraceback(lua_State* state);
// The message on the top of `state`, then the call stack of `other` (or of `state`).
std::string BuildLuaErrorText(lua_State* state, lua_State* other);
void DumpLuaCallStack(std::ostream& out, lua_State* state);
void DumpLuaValue(std::ostream& out, lua_State* state, int index, bool deep_self, bool deep_children);
// Every "/\" and every lone "/" becomes one backslash.
std::string NormalizeScriptPath(const std::string& text);

// Deep dumps stop at this depth, and at a table already written in the same dump.
inline constexpr int kMaxDumpDepth = 16;
// An error text is built up to the length at which the log cuts a script error line.
inline constexpr size_t kErrorTextBudget = 4095;
