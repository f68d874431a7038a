/*
 * Keeps tables of key combinations and turns a matching key-down message into WM_COMMAND. Handles
 * are plain pointers to tables owned by a registry, so they are looked up there before being
 * followed. Translation takes the first entry that matches, lets the window refresh its menu if a
 * drop-down holds the command, and then sends the command unless the item is greyed or disabled.
 */
#include "platform/win/accelerators.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win/key_state.h"
#include "platform/win/menu.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"

namespace platform::win {

struct AcceleratorTable {
  std::vector<ACCEL> entries;
};

namespace {

std::unordered_map<AcceleratorTable*, std::unique_ptr<AcceleratorTable>>& LiveTables() {
  static std::unordered_map<AcceleratorTable*, std::unique_ptr<AcceleratorTable>> tables;
  return tables;
}

// GetKeyState reports a held key in the top bit, which makes the result negative.
bool Held(UINT virtual_key) { return GetKeyState(static_cast<int>(virtual_key)) < 0; }

// Lets the window set up its menu state, as when the menu opens; false when the item says no.
bool MenuAllowsCommand(HWND window, UINT command) {
  HMENU bar = GetMenu(window);
  if (!bar) return true;
  // A command placed straight on the bar has no drop-down to announce, so it is allowed without
  // these messages.
  for (int position = 0; position < GetMenuItemCount(bar); ++position) {
    HMENU drop_down = GetSubMenu(bar, position);
    HMENU holder = nullptr;
    int index = 0;
    if (!drop_down || !FindMenuCommand(drop_down, command, &holder, &index)) continue;
    SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(drop_down),
                MAKELPARAM(static_cast<uint16_t>(position), 0));
    if (!IsMenu(bar)) return true;  // the window took its menu away meanwhile
    // The state is read after both messages, so it reflects what the window has just set; a
    // command no longer in the menu counts as allowed.
    const UINT state = GetMenuState(bar, command, MF_BYCOMMAND);
    return state == kMenuItemNotFound || !(state & (MF_GRAYED | MF_DISABLED));
  }
  return true;
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto table = std::make_unique<AcceleratorTable>();
  table->entries.assign(entries, entries + count);
  HACCEL handle = table.get();
  LiveTables().emplace(handle, std::move(table));
  return handle;
}

bool DestroyAcceleratorTable(HACCEL table) { return LiveTables().erase(table) != 0; }

int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count) {
  if (LiveTables().count(table) == 0) return 0;
  const int size = static_cast<int>(table->entries.size());
  if (!entries) return size;
  const int copied = std::clamp(count, 0, size);
  std::copy_n(table->entries.begin(), copied, entries);
  return copied;
}

int TranslateAccelerator(HWND window, HACCEL table, const MSG* message) {
  if (!message || !IsWindow(window) || LiveTables().count(table) == 0) return 0;
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return 0;
  const bool shift = Held(VK_SHIFT);
  const bool control = Held(VK_CONTROL);
  const bool alt = Held(VK_MENU);
  for (const ACCEL& entry : table->entries) {
    if (!(entry.fVirt & FVIRTKEY) || entry.key != message->wParam) continue;
    // Modifiers must match exactly: an entry for Ctrl+S is passed over while Shift is held too.
    if (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control ||
        ((entry.fVirt & FALT) != 0) != alt) {
      continue;
    }
    if (MenuAllowsCommand(window, entry.cmd)) {
      SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    }
    // A refused command still counts as translated, so the caller does not dispatch the key as
    // ordinary input.
    return 1;
  }
  return 0;
}

}  // namespace platform::win
