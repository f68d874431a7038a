/*
 * Keeps the window menu's save and load items in step with the slot table and turns script
 * requests into the same WM_COMMAND messages that those items send. An update refreshes the slot
 * cache first, finds the newest ordinary and the newest automatic save, blanks the old bold items
 * and then rewrites the items of each slot. Items are found by command id, the first id plus the
 * slot, so the ids must survive every rewrite.
 */
#include "save/menus/window_menu_slots.h"

#include <cstdio>

#include "platform/clock/clock.h"
#include "platform/win/messages.h"
#include "save/format/save_slot_info.h"
#include "save/menus/toplevel_links.h"
#include "save/save_engine.h"
#include "save/slot_cache.h"

namespace velkor::save {
namespace {

constexpr int kMenuOrdinarySlots = 100;
constexpr int kAutomaticEnd = 110;
constexpr int kQuitCommand = 41003;
constexpr uint64_t kFileTimePerMinute = 600000000ull;

// Null until an update is given a menu; later updates with null reuse this handle.
platform::win::HMENU& RememberedMenu() {
  static platform::win::HMENU menu = nullptr;
  return menu;
}

uint64_t SlotFileTime(const SaveSlotInfo& info) { return FileTimeFromSlotTime(info.time); }

// A slot outside the table gives command 0 rather than the id of some unrelated item.
int CommandFor(int slot, int first) { return slot >= 0 && slot < kSaveSlotCount ? first + slot : 0; }

uintptr_t HighWord(int n) { return n < 0 ? 0x7F01u : n > 0 ? 0x7F00u : 0u; }

}  // namespace

std::string SlotMenuText(uint64_t file_time, const char* caption) {
  int offset = 0;
  if (platform::clock::LocalOffsetMinutes(&offset)) {
    const int64_t shift = static_cast<int64_t>(offset) * static_cast<int64_t>(kFileTimePerMinute);
    // File times count 100 ns units, so an offset of 540 minutes adds 324,000,000,000. A negative
    // shift works through unsigned wrap-around and is skipped if it would take the time below
    // zero. Without a known offset the time is left unshifted.
    if (shift >= 0 || file_time >= static_cast<uint64_t>(-shift)) file_time += static_cast<uint64_t>(shift);
  }
  const platform::clock::CalendarTime t = platform::clock::FileTimeToCalendar(file_time);
  char text[1024];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d:%02d %s", t.year, t.month, t.day, t.hour, t.minute,
                t.second, caption ? caption : "");
  return text;
}

int FindNewestSlot(int first, int end) {
  const SaveSlotInfoTable& table = save_slot_info_table();
  int newest = -1;
  for (int slot = first < 0 ? 0 : first; slot < end && slot < kSaveSlotCount; ++slot) {
    const SaveSlotInfo& info = table[static_cast<size_t>(slot)];
    if (!info.exists) continue;
    // The test for -1 comes first, so the table is never indexed with it; the strict comparison
    // keeps the earlier slot on a tie.
    if (newest < 0 || SlotFileTime(info) > SlotFileTime(table[static_cast<size_t>(newest)])) newest = slot;
  }
  return newest;
}

void ClearMenuDefaults(platform::win::HMENU menu) {
  for (int i = 0; i < platform::win::GetMenuItemCount(menu); ++i) {
    platform::win::HMENU sub = platform::win::GetSubMenu(menu, i);
    if (sub == nullptr) continue;
    for (int position = 0; position < platform::win::GetMenuItemCount(sub); ++position) {
      const platform::win::UINT state = platform::win::GetMenuState(sub, static_cast<platform::win::UINT>(position), platform::win::MF_BYPOSITION);
      // Pop-ups are skipped because GetMenuState puts their item count in the high byte, where
      // MF_DEFAULT would be read, and because rewriting one as a string would lose its sub-menu.
      if (state == platform::win::kMenuItemNotFound || (state & platform::win::MF_POPUP) || !(state & platform::win::MF_DEFAULT)) continue;
      const platform::win::UINT id = platform::win::GetMenuItemID(sub, position);
      // Leaving out MF_DEFAULT removes the bold state, and passing the same id lets
      // SetSlotMenuItems find the item again.
      platform::win::ModifyMenuA(sub, static_cast<platform::win::UINT>(position), platform::win::MF_BYPOSITION | platform::win::MF_STRING, id, "");
    }
  }
}

void SetSlotMenuItems(platform::win::HMENU menu, int slot, bool newest) {
  if (slot < 0 || slot >= kSaveSlotCount) return;
  const SaveSlotInfo& info = save_slot_info_table()[static_cast<size_t>(slot)];
  std::string text = "データ無し";
  if (info.exists) {
    // One byte longer than the field and zeroed, so a caption that fills the field without a
    // terminator still ends properly.
    char caption[sizeof info.header.caption + 1] = {};
    for (size_t i = 0; i < sizeof info.header.caption && info.header.caption[i] != 0; ++i) caption[i] = info.header.caption[i];
    text = SlotMenuText(SlotFileTime(info), caption);
  }
  const platform::win::UINT bold = newest ? platform::win::MF_DEFAULT : 0;
  const platform::win::UINT save_id = static_cast<platform::win::UINT>(kFirstSaveCommand + slot);
  const platform::win::UINT load_id = static_cast<platform::win::UINT>(kFirstLoadCommand + slot);
  // Slots from 100 up cannot be saved to by hand, so their save item is grey even when they hold
  // data; the load item below depends on the data alone.
  if (slot < kMenuOrdinarySlots) {
    platform::win::ModifyMenuA(menu, save_id, platform::win::MF_BYCOMMAND | platform::win::MF_STRING | bold, save_id, text.c_str());
  } else {
    platform::win::ModifyMenuA(menu, save_id, platform::win::MF_BYCOMMAND | platform::win::MF_STRING | platform::win::MF_GRAYED | bold, save_id, text.c_str());
  }
  platform::win::ModifyMenuA(menu, load_id, platform::win::MF_BYCOMMAND | platform::win::MF_STRING | (info.exists ? 0 : platform::win::MF_GRAYED) | bold, load_id, text.c_str());
}

void UpdateSaveLoadWindowMenu(platform::win::HMENU menu) {
  if (menu != nullptr) RememberedMenu() = menu;
  menu = RememberedMenu();
  // The remembered handle may have been destroyed since the last update.
  if (menu == nullptr || !platform::win::IsMenu(menu)) return;
  RefreshSlotInfoCache(false);
  const int newest_ordinary = FindNewestSlot(0, kMenuOrdinarySlots);
  // The search ends before slot 110, so that slot gets its text but is never bold. A result of -1
  // matches no slot.
  const int newest_automatic = FindNewestSlot(kMenuOrdinarySlots, kAutomaticEnd);
  for (int position : {0, 1}) {
    // Must come before the slot loops, which fill in the texts blanked here. The call looks one
    // level further down, at the pop-ups inside these two.
    if (platform::win::HMENU sub = platform::win::GetSubMenu(menu, position)) ClearMenuDefaults(sub);
  }
  for (int slot = 0; slot < kMenuOrdinarySlots; ++slot) SetSlotMenuItems(menu, slot, slot == newest_ordinary);
  for (int slot = kMenuOrdinarySlots; slot < kSaveSlotCount; ++slot) SetSlotMenuItems(menu, slot, slot == newest_automatic);
  if (ToplevelLinks().machine_windows_flags() & 0x1u) {
    platform::win::MenuItemInfo close;
    // With this mask alone, the item's text, id and state stay as they are.
    close.mask = platform::win::MIIM_BITMAP;
    close.bitmap = platform::win::MenuItemBitmap::kPopupClose;
    platform::win::SetMenuItemInfoA(menu, kQuitCommand, false, close);
  }
}

void PostSaveGameFile(int slot, int n) {
  const uintptr_t command = static_cast<uintptr_t>(CommandFor(slot, kFirstSaveCommand));
  // The sign of n selects the high word: n = 1 with slot 3 posts 0x7F000000 combined with the
  // first save command plus 3.
  PostToMainWindow(platform::win::WM_COMMAND, (HighWord(n) << 16) | command, 0);
}

void PostLoadGameFile(int slot, int n) {
  if (slot == -1) {
    // The cursor is picked only if it has no value yet; if it is still negative afterwards,
    // CommandFor yields command 0.
    if (AutoSaveCursor() < 0) PickAutoSaveCursor();
    slot = AutoSaveCursor();
  }
  const uintptr_t command = static_cast<uintptr_t>(CommandFor(slot, kFirstLoadCommand));
  PostToMainWindow(platform::win::WM_COMMAND, (HighWord(n) << 16) | command, 0);
}

}  // namespace velkor::save
