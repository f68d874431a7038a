/*
 * Ends a script step that stopped on an error by popping its process, provided a process other
 * than a scenario player lies directly beneath.
 */
#include "script/failed_step_script.h"

#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/script_stack.h"
#include "vlib/log.h"

namespace {

// The process right under the top one, or null.
CProcess* ProcessBeneathTop() {
  const ProcessStackType& stack = ProcessStack();
  return stack.size() >= 2 ? stack[stack.size() - 2] : nullptr;
}

}  // namespace

bool DropFailedStepScript() {
  if (ScriptErrorCount == 0 || !LuaScript || LuaScript->stack.empty()) return false;
  CProcess* top = GetTopProcess();
  CProcess* beneath = ProcessBeneathTop();
  if (top == nullptr || !top->is_named("Script") || beneath == nullptr || beneath->is_named("Script")) return false;
  // A reference into the stack: it must be read before PopTop, which may take the entry away.
  const ScriptStackEntry& failed = LuaScript->stack.back();
  LogPrintf("error: RunScript: the step %s[%s] stopped on an error; the mode beneath goes on.",
            failed.file_title.c_str(), failed.label.c_str());
  PopTop();
  return true;
}
