#include "script/process/process_beneath.h"

#include "scene/process/process.h"
#include "scene/process/process_stack.h"

bool UpdateProcessBeneathScene(double dt) {
  const ProcessStackType& stack = ProcessStack();
  for (size_t i = stack.size(); i-- > 0;) {
    CProcess* process = stack[i];
    if (!process) continue;
    if (!process->active) return false;
    if (process->is_named("Script") || process->is_named("SystemMenu")) continue;
    process->update(dt);  // may take itself off the stack: nothing is read after it
    return true;
  }
  return false;
}
