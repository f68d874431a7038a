#pragma once
// A script that does not return must not keep the program from closing. Every state gets an
// instruction-count hook: once the window thread has not looked at its queue for a moment, a
// waiting close or end of session ends the script with an error, and a script that has run for
// seconds is logged once with its name and line. string.rep, the one library call that can run
// for ever inside a single instruction, is bounded.
struct lua_State;

void GuardAgainstRunawayScripts(lua_State* state);

// Instructions between two looks of the hook, and the times it works with (milliseconds since
// the window thread's last look at its queue).
inline constexpr int kRunawayCheckInstructions = 10000;
inline constexpr unsigned kRunawayCloseCheckMs = 100;
inline constexpr unsigned kRunawayLogMs = 5000;
// The largest string string.rep makes.
inline constexpr unsigned long kMaxRepeatedStringBytes = 64ul << 20;
// The error a script ends with when the program closes under it.
inline constexpr const char* kScriptStoppedForCloseText = "script stopped: the program is closing";
