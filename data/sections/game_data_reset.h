#pragma once
// A new game: every section, record and battle leftover back to its start state.

void ResetGameData();
