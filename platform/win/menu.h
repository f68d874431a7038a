#pragma once
// Menus as data: items with a command id, a text (code page 932, '&' before the access key,
// '\t' before the shortcut text), a checked, greyed and default state, a stock picture,
// separators and sub-menus. Drawing a menu is not done here: whoever draws menus installs a presenter.
#include <cstddef>
#include <string>

#include "platform/win/types.h"

namespace platform::win {

struct Menu;
using HMENU = Menu*;

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_END = 0x0080;  // templates: the last item of its level
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_DEFAULT = 0x1000;
inline constexpr UINT kMenuItemNotFound = 0xFFFFFFFF;

// TrackPopupMenu flags.
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT TPM_NOANIMATION = 0x4000;

HMENU CreateMenu();       // a menu bar
HMENU CreatePopupMenu();  // a drop-down menu
// Destroys the menu with every sub-menu it holds.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);

// `id_or_popup` is the command id, or with MF_POPUP the sub-menu (which the item then owns).
bool AppendMenuA(HMENU menu, UINT flags, uintptr_t id_or_popup, const char* text);
// Replaces an item (MF_BYCOMMAND: searched through the sub-menus too).
bool ModifyMenuA(HMENU menu, UINT item, UINT flags, uintptr_t id_or_popup, const char* text);
// RemoveMenu keeps an item's sub-menu alive (the caller takes it); DeleteMenu destroys it.
bool RemoveMenu(HMENU menu, UINT item, UINT flags);
bool DeleteMenu(HMENU menu, UINT item, UINT flags);

// The stock pictures an item can show in its check-mark column; the numbers are the handles
// that stand for them.
enum class MenuItemBitmap : uintptr_t { kNone = 0, kPopupClose = 8 };

// Which parts SetMenuItemInfoA sets.
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MIIM_BITMAP = 0x0080;
inline constexpr UINT MFS_GRAYED = 0x0003;
inline constexpr UINT MFS_DEFAULT = MF_DEFAULT;
struct MenuItemInfo {
  UINT mask = 0;
  UINT state = 0;              // MIIM_STATE: MFS_GRAYED, MF_CHECKED, MFS_DEFAULT
  const char* text = nullptr;  // MIIM_STRING
  MenuItemBitmap bitmap = MenuItemBitmap::kNone;  // MIIM_BITMAP
};
// Sets the parts of an item that `info.mask` names and keeps the others.
bool SetMenuItemInfoA(HMENU menu, UINT item, bool by_position, const MenuItemInfo& info);
// kNone also when the item does not exist.
MenuItemBitmap GetMenuItemBitmap(HMENU menu, UINT item, UINT flags);

// Previous MF_CHECKED state, or -1 when the item does not exist.
int CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Previous MF_GRAYED / MF_DISABLED state, or -1 when the item does not exist.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
// kMenuItemNotFound clears the default item.
bool SetMenuDefaultItem(HMENU menu, UINT item, bool by_position);
UINT GetMenuDefaultItem(HMENU menu);
// The item's flags (a sub-menu also has MF_POPUP and its item count in bits 8-15), or
// kMenuItemNotFound.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// A number that changes whenever any menu is created, changed or destroyed.
UINT MenuRevision();
bool GetMenuStringA(HMENU menu, UINT item, UINT flags, std::string* text);

int GetMenuItemCount(HMENU menu);
// The command id at a position; kMenuItemNotFound for a sub-menu or a bad position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The sub-menu that holds the command and its position there, searching depth first.
bool FindMenuCommand(HMENU menu, UINT id, HMENU* holder, int* position);

// A menu written as a flat table: an MF_POPUP entry opens a sub-menu whose items follow it,
// and MF_END closes the current level after its entry (the last entry of the table closes the
// top level). Returns null when the table is malformed.
struct MenuTemplateItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
};
HMENU LoadMenuIndirect(const MenuTemplateItem* items, size_t count, bool menu_bar);

// Shows a pop-up menu and returns the chosen command, 0 when none was chosen.
using PopupMenuPresenter = UINT (*)(HMENU menu, UINT flags, int x, int y, HWND owner);
void SetPopupMenuPresenter(PopupMenuPresenter presenter);
// Runs the presenter between WM_ENTERMENULOOP / WM_INITMENUPOPUP and WM_EXITMENULOOP sent to the
// owner. With TPM_RETURNCMD the command is returned; otherwise it is posted to the owner as
// WM_COMMAND and the result says whether one was chosen. Without a presenter nothing is shown
// and the result is 0.
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);

}  // namespace platform::win
