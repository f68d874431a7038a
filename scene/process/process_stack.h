#pragma once
// The global process stack: bottom first, top last. Main thread only, no lock.
#include <vector>

class CProcess;

using ProcessStackType = std::vector<CProcess*>;
ProcessStackType& ProcessStack();

// Searches from the top down for the first process named `name` and returns the position just
// above it, so the match is the element before the result; begin() when there is none.
ProcessStackType::iterator FindProcess(const char* name);
// The process found by FindProcess, or null.
CProcess* FindProcessByName(const char* name);
CProcess* GetTopProcess();
bool IsTopProcess(const char* name);
// Rotates p to the top, keeping the others' order; returns the new top, or null when p is null
// or not on the stack.
CProcess* BringProcessToTop(CProcess* p);
