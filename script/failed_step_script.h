#pragma once
// A script that a game mode called for one of its steps (a battle's "kill" handler) and that
// stopped on an error.

// When the scenario player on top stands directly over another mode's process, the failed entry
// leaves the stack as a return would: the mode is on top again, so its step ends and whatever
// waits for it goes on. The error count stays, so the scenario beneath the mode stays blocked
// until the next script call or load, as after any error. True when an entry was dropped.
bool DropFailedStepScript();
