#pragma once
// Tests only: the log file's path is computed again on the next call of GetLogFilePath. A game
// process computes it once; a test process starts the game's main once per test, each under a
// temporary home of its own.
void ForgetLogFilePath();
