#pragma once
// The slot items of the window menu's File pop-up: each shows its save's date, time and caption
// or "データ無し", items that cannot be used are greyed, and the newest save is bold.
#include <cstdint>
#include <string>

#include "platform/win/menu.h"

namespace velkor::save {

// Refreshes the slot items under `menu` (null: the menu given last time).
void UpdateSaveLoadWindowMenu(platform::win::HMENU menu);
void SetSlotMenuItems(platform::win::HMENU menu, int slot, bool newest);
// The newest existing slot in [first, end); ties keep the earlier; -1 when none exists.
int FindNewestSlot(int first, int end);
// Every item of the menu's sub-menus loses its bold state (and its text until set again).
void ClearMenuDefaults(platform::win::HMENU menu);
// "yyyy/MM/dd H:mm:ss caption" in local time, at most 1023 bytes.
std::string SlotMenuText(uint64_t file_time, const char* caption);

// The window-menu commands the script bindings post: slot -1 of a load is the automatic cursor.
void PostSaveGameFile(int slot, int n);
void PostLoadGameFile(int slot, int n);

}  // namespace velkor::save
