#pragma once
// Scripts name resources; a name that would reach outside the program folder is refused with a
// log line naming the binding.
bool IsScriptResourceName(const char* binding, const char* name);
