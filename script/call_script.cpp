/*
 * Starts scripts on the script stack and reports the path of the one running.
 */
#include "script/call_script.h"

#include <string>

#include "lua/script_host.h"
#include "script/script_stack.h"
#include "vlib/text/cp932_case.h"
#include "vlib/files/resource_names.h"

bool CallScript(const char* path, const char* label) {
  InitScript();
  if (!LuaScript) return false;
  std::string name;
  if (path) {
    name = path;
  } else {
    // Without a path the script on top of the stack is called again, for instance at another
    // label; an empty stack has nothing to repeat.
    if (LuaScript->stack.empty()) return false;
    name = GetResourcePathA(6, LuaScript->stack.back().file_title.c_str());
  }
  return PushScript(name.c_str(), label, ": CallScript:");
}

velkor::basic_string_t<char> CurrentScriptName() {
  if (!LuaScript) return velkor::basic_string_t<char>(nullptr);
  const auto& stack = LuaScript->stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    const std::string title = LowerCaseCp932(it->file_title);
    // Test scripts are passed over, so the nearest other script beneath them is named.
    if (title == "battle_test" || title == "test") continue;
    return velkor::basic_string_t<char>(GetResourcePathA(6, it->file_title.c_str()));
  }
  return velkor::basic_string_t<char>(nullptr);
}
