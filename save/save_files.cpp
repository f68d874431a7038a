/*
 * Builds save file paths from slot or file numbers; numbers up to 111 are slots and get the base
 * added, larger ones are used unchanged.
 */
#include "save/save_files.h"

#include "vlib/files/resource_names.h"

namespace velkor::save {

std::wstring GetSaveFilePath(int kind, int number, const wchar_t* extension) {
  const int file_number = number <= 111 ? number + kSlotNumberBase : number;
  const wchar_t* formatted = GetResourcePathW(kind, file_number);
  std::wstring path = formatted ? formatted : L"";
  // A path without a ".dat" ending keeps its extension.
  if (extension && path.size() >= 4 && path.compare(path.size() - 4, 4, L".dat") == 0) {
    path.replace(path.size() - 4, 4, extension);
  }
  return path;
}

int InterruptBackupNumber(int slot) { return slot >= 112 ? slot + 200 : kSlotNumberBase + slot + 200; }

}  // namespace velkor::save
