#pragma once
// The slot table as the menus see it, read from the slot files' headers, and single-slot reads.
#include "save/format/save_slot_info.h"

namespace velkor::save {

// Loads the table unless it is loaded and `force` is false. A slot stands when its body's
// header says size non-zero and filled 1; a body that cannot be read counts as empty.
void RefreshSlotInfoCache(bool force);
bool ReadSlotInfo(const wchar_t* body_path, SaveSlotInfo& out);
// As ReadSlotInfo for the slot's body of `kind`, only for a body of version 5.
bool ReadCurrentSlotInfo(int kind, int slot, SaveSlotInfo& out);
// The header of a body file, inflating only its first bytes; false when it cannot be read or
// its sizes are refused.
bool ReadSaveHeader(const wchar_t* body_path, SaveHeader& out);

SaveSlotTime SlotTimeFromFileTime(uint64_t file_time);
uint64_t FileTimeFromSlotTime(const SaveSlotTime& time);

}  // namespace velkor::save
