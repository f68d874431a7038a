#pragma once
// Where a slot's files lie: the body "save\saveNNN.dat" below the user's write folder (kind 1)
// or below the import source (kind 2), numbered slot + 1, and the picture beside it.
#include <string>

namespace velkor::save {

inline constexpr int kSlotNumberBase = 1;
inline constexpr int kGlobalDataNumber = 980;
inline constexpr int kInterruptSlot = 110;
inline constexpr int kFirstAutoSlot = 100;
inline constexpr int kLastAutoSlot = 109;
// The work and backup files of a copy or a swap (slot 111 + 1: no slot uses it).
inline constexpr int kWorkFileNumber = 112;

// `number` is a slot (base added) when it is 111 or less, else a file number used unchanged.
// `extension` replaces ".dat" (null keeps it).
std::wstring GetSaveFilePath(int kind, int number, const wchar_t* extension);
// The file number of a consumed interrupt save: 311 for slot 110.
int InterruptBackupNumber(int slot);

}  // namespace velkor::save
