#pragma once
// The scenario protocol: every script defines "_<ident>_exist_", "_<ident>_jump_" and
// "_<ident>_loop_"; the host keeps a stack of running scripts, and once per frame the top
// script's loop answers what to do next: call, exec, jump, return, or wait (nil).
#include <string>

#include "lua/script_host.h"

// The file title of a script name: no folder, no extension, at most 255 bytes.
std::string ScriptFileTitle(const char* name);
// The file title usable in a global name: a double-byte character becomes "__", any other byte
// that is not a letter, digit or "_" becomes "_".
std::string ScriptIdent(const std::string& file_title);

// Takes the top entry off the stack, and its scenario player off the process stack.
void PopTop();
bool PushScript(const char* name, const char* label, const char* where);
bool ExecScript(const char* name, const char* label);
bool JumpScript(const char* label);
// Runs the protocol loop for one frame.
bool RunScript();
bool IsScriptLabel(const char* name, const char* label);

const char* GetScriptStackFile(int depth);
const char* GetScriptStackLabel(int depth);
const char* GetCurrentScriptLabel();
