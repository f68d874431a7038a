#pragma once
// The game-data block of a save: one object whose members are the save sections' bytes.
// Loading only hands each section its bytes; saving copies every untouched section as loaded.
#include <cstdint>
#include <vector>

// Resets the game state, then loads the block at [cursor, end). False when the block's root is
// not an object (the state stays as the reset left it).
bool DecodeGameDataBlock(const std::uint8_t*& cursor, const std::uint8_t* end);

// Appends one game-data block to out; always true.
bool EncodeGameDataBlock(std::vector<std::uint8_t>& out);

// Every section to its new-game contents, to be encoded at the next save.
void ClearGameDataSections();
