#pragma once
// The gallery's record of what the player has seen. Each flag item is a list of up to eight
// file names joined by '+'; bit k of the item's byte is set once its k-th name was shown.
// Every newly set name is appended to a log, and the log, scrambled with the game's key, is
// the flag file: loading replays the names, so the file survives a change of the items' order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern std::vector<std::string> TitleFlagNames;  // one '+'-joined list per flag item
extern std::vector<uint8_t> TitleFlagBytes;      // one byte per flag item
extern std::vector<uint8_t> TitleFlagLog;        // names set so far, each followed by a zero
extern std::wstring TitleFlagPath;
extern uint32_t TitleScrambleKey;  // 0: nothing is loaded or saved

struct Title {
  // Sets the bit of `name` (any case); with `save` a newly set bit rewrites the flag file.
  static bool SetMeFlag(const char* name, bool save);
  static bool FindFlag(const char* name);
  // Sets every name that is not a placeholder ('*').
  static bool SetFullCompFlag(bool save);
  // The balloon texts of the flag entries (64-byte slots).
  static bool LoadBalloon(const char* name);
};

// The names of an item's list, as the scan sees them: at most 63 bytes of the list, split at
// '+', empty pieces skipped. More than eight pieces is an error of the item.
std::vector<std::string> SplitTitleFlagNames(const std::string& list);

bool CheckFullCompFlag();
void AppendTitleFlagLog(const char* name);
bool SaveTitleFlags();

// The flag file's reversible scramble of whole 32-bit words. `state` is {variant, seed}:
// variant 0 leaves the data, 1 and 2 scramble (applying it twice restores the words), any
// other fails. On success the variant becomes 0.
bool ScrambleWords(uint32_t state[2], size_t byte_count, uint8_t* data, uint32_t key);

// The script's loaders.
bool LoadTitleFlagData(int32_t number);
bool LoadTitleNameData(const char* name);
bool LoadTitleScranbleData(const char* name);

// The flag byte of an item, 0 beyond the table; the setter stores and rewrites the file.
int32_t GetSave99Flag(int32_t index);
void SetSave99Flag(int32_t index, int32_t value);

// Every flag byte set (the title's access code); nothing is saved.
void OpenEveryTitleFlag();

// Empties every table (tests).
void ResetTitleFlags();
