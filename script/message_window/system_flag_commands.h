#pragma once
// Setting and reading the scenario's numbered system flags with their side effects, the status
// dump of Shift+Print Screen, and the scripts' debug messages.
#include <string>

bool SetSystemFlag(int id, bool value);
bool GetSystemFlag(int id);
void LogDebugStatus();
void WriteDebugMessage(const char* text);

// The scenario player's strict-wait id (flag 22 reads it); unset: the page state's own word.
extern int (*g_StrictWaitIdReader)();
// The real-time scene clock's two previous-update times, restarted when flag 21 turns on.
extern double g_RealtimeScenePrevious[2];
