#pragma once
// Copying, swapping and deleting ordinary slots, body and picture together. Copies and swaps go
// through backups (file number 112) and put every file and record back when a step fails.
#include <string>

namespace velkor::save {

// `destination` 0-99, `source` 0-109 and existing.
bool CopySaveSlot(int destination, int source);
// Both 0-99, at least one existing.
bool SwapSaveSlots(int x, int y);
bool DeleteSaveSlot(int slot);
// Rewrites the slot number of a picture that belongs to `expected_slot`; a damaged picture is
// deleted (and the answer is still true).
bool RenumberSnapshot(const std::wstring& path, int new_slot, int expected_slot);
// Brings back a consumed interrupt save (save311 to save111) when save111 is missing.
bool RestoreInterruptSave();

}  // namespace velkor::save
