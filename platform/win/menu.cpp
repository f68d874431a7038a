/*
 * Keeps menus as a tree of items, with each live menu owned by one map and a handle being the
 * plain address of its menu. Public functions check a handle against that map before reading
 * through it. Items are addressed by position or by command id through a common lookup, and the
 * functions that change menus then work on the place it found. A sub-menu's parent pointer must
 * always agree with the item that holds it, so the two are changed together. Functions that change
 * menus raise the revision before they check their arguments, so a failed call counts as well.
 */
#include "platform/win/menu.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"

namespace platform::win {

// A non-null popup marks a sub-menu item, whose id is then kMenuItemNotFound; a separator without
// a sub-menu has id 0.
struct MenuItem {
  UINT id = 0;
  std::string text;
  UINT state = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_DEFAULT
  bool separator = false;
  HMENU popup = nullptr;
  MenuItemBitmap bitmap = MenuItemBitmap::kNone;
};

// The single parent pointer means that a menu can hang under one item at a time. It is null for a
// top-level menu and for a sub-menu that RemoveMenu has detached.
struct Menu {
  bool bar = false;
  HMENU parent = nullptr;  // the menu whose item holds this one, if any
  std::vector<MenuItem> items;
};

namespace {

// The flag bits an item stores in its state. MF_POPUP and MF_SEPARATOR are left out because the
// item records these in other fields and GetMenuState adds them back.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;

// The key is the address of the menu it owns, so IsMenu can look up a handle without dereferencing
// it, and erasing the entry frees the menu.
std::unordered_map<Menu*, std::unique_ptr<Menu>>& LiveMenus() {
  static std::unordered_map<Menu*, std::unique_ptr<Menu>> menus;
  return menus;
}

// Moves on every change to any menu, so that a drawn bar can keep its layout until then.
UINT menuRevision = 0;

// Returns a reference so that SetPopupMenuPresenter can assign through it.
PopupMenuPresenter& Presenter() {
  static PopupMenuPresenter presenter = nullptr;
  return presenter;
}

HMENU NewMenu(bool bar) {
  ++menuRevision;
  auto menu = std::make_unique<Menu>();
  menu->bar = bar;
  HMENU handle = menu.get();
  LiveMenus().emplace(handle, std::move(menu));
  return handle;
}

// Holds an index, so it is good only until the items of that menu are added to or removed.
struct Location {
  HMENU menu = nullptr;
  size_t index = 0;
};

// Searches depth first in item order, so with duplicate ids the first one met wins, even if it
// lies in a sub-menu ahead of a direct item. Sub-menu items and separators never match by id.
bool FindByCommand(HMENU menu, UINT id, Location* found) {
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.popup) {
      if (FindByCommand(item.popup, id, found)) return true;
    } else if (!item.separator && item.id == id) {
      *found = {menu, i};
      return true;
    }
  }
  return false;
}

// A position counts only within the given menu, while a command id may be found in a sub-menu, so
// callers must go on with found->menu and not with the menu they passed in.
bool Locate(HMENU menu, UINT item, UINT flags, Location* found) {
  if (!IsMenu(menu)) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return false;
    *found = {menu, item};
    return true;
  }
  return FindByCommand(menu, item, found);
}

// Sub-menus go first, because erasing the menu frees the item list being walked. The parent's item
// is not touched here; callers must detach the menu beforehand.
void DestroyTree(HMENU menu) {
  for (MenuItem& item : menu->items) {
    if (item.popup) DestroyTree(item.popup);
  }
  LiveMenus().erase(menu);
}

// Fills an item from AppendMenu / ModifyMenu arguments; false for a sub-menu that cannot be
// taken (not a menu, already held elsewhere, or the menu itself or one of its holders).
bool MakeItem(HMENU holder, UINT flags, uintptr_t id_or_popup, const char* text, MenuItem* item) {
  item->state = flags & kStateFlags;
  item->separator = (flags & MF_SEPARATOR) != 0;
  item->text = (text && !item->separator) ? text : "";
  if (flags & MF_POPUP) {
    HMENU popup = reinterpret_cast<HMENU>(id_or_popup);
    if (!IsMenu(popup) || popup->parent) return false;
    // Hanging a menu under itself or under one of its descendants would close a loop, and the
    // recursive search and destruction would never end.
    for (HMENU up = holder; up; up = up->parent) {
      if (up == popup) return false;
    }
    item->popup = popup;
    item->id = kMenuItemNotFound;
  } else {
    item->id = item->separator ? 0 : static_cast<UINT>(id_or_popup);
  }
  return true;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(true); }
HMENU CreatePopupMenu() { return NewMenu(false); }

bool IsMenu(HMENU menu) { return menu && LiveMenus().count(menu) != 0; }

bool DestroyMenu(HMENU menu) {
  ++menuRevision;
  if (!IsMenu(menu)) return false;
  // The parent's item has to go before the menu is freed, or it would keep a dangling popup
  // pointer.
  if (HMENU parent = menu->parent; parent && IsMenu(parent)) {
    std::erase_if(parent->items, [menu](const MenuItem& item) { return item.popup == menu; });
  }
  DestroyTree(menu);
  return true;
}

bool AppendMenuA(HMENU menu, UINT flags, uintptr_t id_or_popup, const char* text) {
  ++menuRevision;
  if (!IsMenu(menu)) return false;
  MenuItem item;
  if (!MakeItem(menu, flags, id_or_popup, text, &item)) return false;
  // The parent is set only once MakeItem has accepted the sub-menu; a refused one stays unattached
  // and remains the caller's to destroy.
  if (item.popup) item.popup->parent = menu;
  menu->items.push_back(std::move(item));
  return true;
}

// The new item is built from scratch, so state flags not passed again are dropped and the bitmap
// returns to kNone.
bool ModifyMenuA(HMENU menu, UINT item, UINT flags, uintptr_t id_or_popup, const char* text) {
  ++menuRevision;
  Location at;
  if (!Locate(menu, item, flags, &at)) return false;
  MenuItem& old_item = at.menu->items[at.index];
  HMENU old_popup = old_item.popup;
  MenuItem replacement;
  // MakeItem refuses a sub-menu that already has a parent. When the item keeps its own sub-menu,
  // that link is cut for the check, and clearing old_popup also keeps the sub-menu from being
  // destroyed below.
  if (old_popup && (flags & MF_POPUP) && reinterpret_cast<HMENU>(id_or_popup) == old_popup) {
    old_popup->parent = nullptr;  // the same sub-menu stays
    old_popup = nullptr;
  }
  if (!MakeItem(at.menu, flags & ~MF_BYPOSITION, id_or_popup, text, &replacement)) {
    // A null old_popup with a popup still in the item means the link was cut above, so it is put
    // back and the failed call leaves the item as it was.
    if (!old_popup && old_item.popup) old_item.popup->parent = at.menu;
    return false;
  }
  if (replacement.popup) replacement.popup->parent = at.menu;
  at.menu->items[at.index] = std::move(replacement);
  // Reached only when a sub-menu was really replaced; the item no longer points to it, so its tree
  // can be freed.
  if (old_popup) {
    old_popup->parent = nullptr;
    DestroyTree(old_popup);
  }
  return true;
}

bool RemoveMenu(HMENU menu, UINT item, UINT flags) {
  ++menuRevision;
  Location at;
  if (!Locate(menu, item, flags, &at)) return false;
  // Clearing the parent lets the detached sub-menu be appended elsewhere; it stays in the live map
  // until someone destroys it.
  if (HMENU popup = at.menu->items[at.index].popup) popup->parent = nullptr;
  at.menu->items.erase(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index));
  return true;
}

bool DeleteMenu(HMENU menu, UINT item, UINT flags) {
  ++menuRevision;
  Location at;
  if (!Locate(menu, item, flags, &at)) return false;
  // The pointer is saved first because erasing the item loses it.
  HMENU popup = at.menu->items[at.index].popup;
  at.menu->items.erase(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index));
  if (popup) {
    popup->parent = nullptr;
    DestroyTree(popup);
  }
  return true;
}

int CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  ++menuRevision;
  Location at;
  if (!Locate(menu, item, flags, &at)) return -1;
  UINT& state = at.menu->items[at.index].state;
  const int previous = static_cast<int>(state & MF_CHECKED);
  // MF_UNCHECKED is 0, so passing it simply clears the bit.
  state = (state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

int EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  ++menuRevision;
  Location at;
  if (!Locate(menu, item, flags, &at)) return -1;
  UINT& state = at.menu->items[at.index].state;
  const int previous = static_cast<int>(state & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together: MF_ENABLED, being 0, clears them both, and MF_GRAYED alone
  // removes an earlier MF_DISABLED.
  state = (state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

bool SetMenuDefaultItem(HMENU menu, UINT item, bool by_position) {
  ++menuRevision;
  if (!IsMenu(menu)) return false;
  if (item == kMenuItemNotFound) {
    for (MenuItem& entry : menu->items) entry.state &= ~MF_DEFAULT;
    return true;
  }
  size_t index = 0;
  if (by_position) {
    if (item >= menu->items.size()) return false;
    index = item;
  } else {
    // Unlike Locate, this looks only at the menu's own items, so a command inside a sub-menu is
    // not found.
    auto it = std::find_if(menu->items.begin(), menu->items.end(), [item](const MenuItem& entry) {
      return !entry.popup && !entry.separator && entry.id == item;
    });
    if (it == menu->items.end()) return false;
    index = static_cast<size_t>(it - menu->items.begin());
  }
  // The old default is cleared only after the new item has been found, so a failed call keeps it.
  for (MenuItem& entry : menu->items) entry.state &= ~MF_DEFAULT;
  menu->items[index].state |= MF_DEFAULT;
  return true;
}

bool SetMenuItemInfoA(HMENU menu, UINT item, bool by_position, const MenuItemInfo& info) {
  ++menuRevision;
  Location at;
  if (!Locate(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &at)) return false;
  MenuItem& entry = at.menu->items[at.index];
  // The whole state is replaced: a check mark or default flag missing from info.state is lost.
  if (info.mask & MIIM_STATE) entry.state = info.state & kStateFlags;
  if ((info.mask & MIIM_STRING) && !entry.separator) entry.text = info.text ? info.text : "";
  if (info.mask & MIIM_BITMAP) entry.bitmap = info.bitmap;
  return true;
}

MenuItemBitmap GetMenuItemBitmap(HMENU menu, UINT item, UINT flags) {
  Location at;
  if (!Locate(menu, item, flags, &at)) return MenuItemBitmap::kNone;
  return at.menu->items[at.index].bitmap;
}

UINT MenuRevision() { return menuRevision; }

UINT GetMenuDefaultItem(HMENU menu) {
  if (!IsMenu(menu)) return kMenuItemNotFound;
  for (const MenuItem& entry : menu->items) {
    // If the default item opens a sub-menu, its id is kMenuItemNotFound, the same answer as for no
    // default.
    if (entry.state & MF_DEFAULT) return entry.id;
  }
  return kMenuItemNotFound;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Location at;
  if (!Locate(menu, item, flags, &at)) return kMenuItemNotFound;
  const MenuItem& entry = at.menu->items[at.index];
  UINT state = entry.state;
  if (entry.separator) state |= MF_SEPARATOR;
  if (entry.popup) {
    // The cap keeps the count within its eight bits. A sub-menu of 3 items with no state flags
    // gives 0x0310; one of 300 items reports 255.
    const UINT count = static_cast<UINT>(std::min<size_t>(entry.popup->items.size(), 0xFF));
    state |= MF_POPUP | (count << 8);
  }
  return state;
}

bool GetMenuStringA(HMENU menu, UINT item, UINT flags, std::string* text) {
  Location at;
  if (!Locate(menu, item, flags, &at)) return false;
  *text = at.menu->items[at.index].text;
  return true;
}

int GetMenuItemCount(HMENU menu) {
  return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) {
    return kMenuItemNotFound;
  }
  const MenuItem& item = menu->items[static_cast<size_t>(position)];
  // A separator gives its stored id, 0.
  return item.popup ? kMenuItemNotFound : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) {
    return nullptr;
  }
  return menu->items[static_cast<size_t>(position)].popup;
}

bool FindMenuCommand(HMENU menu, UINT id, HMENU* holder, int* position) {
  if (!IsMenu(menu)) return false;
  Location at;
  if (!FindByCommand(menu, id, &at)) return false;
  *holder = at.menu;
  *position = static_cast<int>(at.index);
  return true;
}

// Keeps a stack of open levels, with new items going to the one on top. Each sub-menu is attached
// as soon as it is made, so destroying the root on failure frees all of them. An empty table gives
// an empty menu.
HMENU LoadMenuIndirect(const MenuTemplateItem* items, size_t count, bool menu_bar) {
  struct Level {
    HMENU menu;
    bool closes_parent;  // the pop-up entry that opened this level was the last of its own level
  };
  HMENU root = menu_bar ? CreateMenu() : CreatePopupMenu();
  std::vector<Level> levels{{root, false}};
  bool malformed = false;
  for (size_t i = 0; i < count && !malformed; ++i) {
    const MenuTemplateItem& item = items[i];
    if (levels.empty()) {
      malformed = true;  // entries after the end of the top level
      break;
    }
    HMENU current = levels.back().menu;
    const UINT state = item.flags & (kStateFlags | MF_SEPARATOR);
    if (item.flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      AppendMenuA(current, state | MF_POPUP, reinterpret_cast<uintptr_t>(sub), item.text.c_str());
      // MF_END on a sub-menu entry cannot close its level yet, since the sub-menu's items come
      // next; it is remembered and acted on when the sub-menu ends.
      levels.push_back({sub, (item.flags & MF_END) != 0});
      continue;
    }
    AppendMenuA(current, state, item.id, item.text.c_str());
    if (item.flags & MF_END) {
      bool close = true;
      // One MF_END may close several levels. If the last top-level entry opens a sub-menu, the
      // MF_END on that sub-menu's last item pops the sub-menu, whose closes_parent is true, and
      // then the root, whose flag is false.
      while (close && !levels.empty()) {
        close = levels.back().closes_parent;
        levels.pop_back();
      }
    }
  }
  // The top level may end with the table; a sub-menu may not.
  if (malformed || levels.size() > 1) {
    DestroyMenu(root);
    return nullptr;
  }
  return root;
}

void SetPopupMenuPresenter(PopupMenuPresenter presenter) { Presenter() = presenter; }

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
  if (!IsMenu(menu) || !Presenter()) return 0;
  SendMessage(owner, WM_ENTERMENULOOP, 1, 0);
  // Sent before the presenter runs, so the owner can still update the items that are about to be
  // shown.
  SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  const UINT chosen = Presenter()(menu, flags, x, y, owner);
  SendMessage(owner, WM_EXITMENULOOP, 1, 0);
  if (flags & TPM_RETURNCMD) return chosen;
  // Posted and not sent, so this function does not wait for the command to be handled. An item
  // with id 0 cannot be told from no choice.
  if (chosen != 0) PostMessage(owner, WM_COMMAND, chosen, 0);
  return chosen != 0 ? 1 : 0;
}

}  // namespace platform::win
