/*
 * Leaves the decision to IsContainedPath and logs only refusals; the caller must act on false.
 */
#include "bindings/resource_name_check.h"

#include "model/extension/contained_path.h"
#include "vlib/log.h"

bool IsScriptResourceName(const char* binding, const char* name) {
  if (IsContainedPath(name)) return true;
  LogPrintf("%s: the name \"%s\" leaves the program folder.", binding, name);
  return false;
}
