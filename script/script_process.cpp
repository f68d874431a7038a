#include "script/script_process.h"

#include "scene/process/process_stack.h"
#include "script/choices/link_input_hook.h"
#include "script/script_stack.h"

CScriptProcess::CScriptProcess() : CProcess("Script") {}

bool CScriptProcess::hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return ScenarioMessageHook(window, message, wparam, lparam);
}

CScriptProcess* FindScriptProcess() {
  return dynamic_cast<CScriptProcess*>(FindProcessByName("Script"));
}

ScriptProcessInputState& ScriptProcessInput() {
  static ScriptProcessInputState state;
  return state;
}

int OnScriptEvent(CScriptManager*, int code, int, uintptr_t) {
  switch (code) {
    case SCRIPT_EVENT_PUSH:
      new CScriptProcess();  // owned by the process stack's reference count
      return 1;
    case SCRIPT_EVENT_POP:
      // The toplevel overlay ("SystemMenu") that a script may open stands above the mode whose
      // reference the pop drops; it belongs to its menus, not to the script.
      for (auto it = ProcessStack().rbegin(); it != ProcessStack().rend(); ++it) {
        if ((*it)->is_named("SystemMenu")) continue;
        (*it)->Release();
        break;
      }
      return 1;
    case SCRIPT_EVENT_RETURN: {
      CProcess* top = GetTopProcess();
      return top && top->is_named("Script") ? 1 : 0;
    }
    default:
      return 1;
  }
}
