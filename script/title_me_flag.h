#pragma once
// The gallery's record of pictures the player has seen. Until the title screen loads its flag
// items there is nothing to mark, and every call answers false.
struct Title {
  static bool SetMeFlag(const char* file, bool seen);
};
