#pragma once
// What scripts ask of the player's holds: a relative wait or a layer's animation state, the
// curtain, the restart of the game script and the end of a fast re-run.

// With an empty name: holds the script for `seconds` and answers 0. With a name: sets no wait
// and answers 0 for no such layer, 1 when the layer has no pages left, 2 while it runs pages.
int WaitForScript(const char* name, double seconds, bool clear_label);
// Holds the script until the process clock reaches `time`; an interruptible hold may be cut
// short by the player's advance (system flag 22 then reads true).
void StrictWaitForScript(double time, bool interruptible);
// Advances the effects, the first active game mode other than the scenario's own and the
// scenario layers by `seconds` in one step; while a load re-runs the scenario the seconds only
// count as restored time.
void SkipScene(double seconds);
// Starts the margin bars sliding (negative seconds: 0.5) when the game area has margins.
void StartCurtain(bool closed, double seconds);
// The end of the current frame resets the scenario and runs "start" at "restart" again.
void RequestGameScriptRestart();
// Ends a running fast re-run of the scenario at its next step.
void InterruptFastRerun();
