#pragma once
// One running copy of the game: the first copy holds an exclusive lock on a file in the write
// folder for as long as it runs; a second copy fails to take it.
#include <string>

// The lock file's native path.
std::string SingleInstanceLockPath();
// Takes the lock (once; later calls report whether it is held). False when another copy holds it.
bool AcquireSingleInstance();
// Lets the lock go (tests, and a start-up that ends without a window).
void ReleaseSingleInstance();
