#pragma once
// Entry points of engine code into the scenario scripts.
#include "vlib/text/basic_string.h"

// Starts the host when missing and pushes a call of `label` in the script `path` (a script
// resource path; null means the top script's). False on an empty stack or a failed start.
bool CallScript(const char* path, const char* label);

// The resource path of the topmost script that is not a test script ("battle_test", "test");
// empty when there is none.
velkor::basic_string_t<char> CurrentScriptName();
