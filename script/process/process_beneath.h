#pragma once
// The process that runs beneath a scene: the scenario player keeps the first process below it
// that is neither a scene nor the system menu going (a camp, a battle or the title goes on
// under the text), unless a resting process stands in the way.

// Walks the stack from the top down, stopping at the first inactive process; "Script" and
// "SystemMenu" are passed over and the first other process is updated with dt. False when the
// walk found none.
bool UpdateProcessBeneathScene(double dt);
