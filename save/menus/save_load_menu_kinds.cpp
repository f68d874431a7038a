/*
 * Carries out the choice of a slot in the save and load menus and replaces one of them with the
 * other. A chosen slot goes to SaveAndNotify or LoadAndNotify with a callback: result 0 closes
 * menus, anything else forgets the slot and leaves the menu open for another try. The callbacks
 * hold the menu only weakly, so an answer that arrives after the menu has gone is dropped.
 */
#include "save/menus/save_load_menu_kinds.h"

#include "platform/win/message_box.h"
#include "save/menus/message_box.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/system_menu.h"
#include "save/menus/toplevel_links.h"
#include "script/system_flags.h"

namespace velkor::save {

// An out-of-range slot resets `info` to defaults, while a slot in range without a save also
// returns false but leaves `info` filled from the table.
bool save_load_menu2_t::read_slot_info(int slot, SaveSlotInfo& info) const {
  if (slot < 0 || slot >= kSaveSlotCount) {
    info = SaveSlotInfo{};
    return false;
  }
  info = save_slot_info_table()[static_cast<size_t>(slot)];
  return info.exists != 0;
}

// Both refusals come before anything is closed, so a forbidden switch leaves the present menu as
// it was.
void save_load_menu2_t::switch_kind(save_load_kind k) {
  if (k != kLoadKind && k != kSaveKind) return;
  if (!IsSystemFlagSet(k == kLoadKind ? kLoadEnable : kSaveEnable)) {
    PushMessageBox(from_system_menu, k == kLoadKind ? "ロード禁止です。" : "セーブ禁止です。", "お知らせ", platform::win::MB_OK,
                   nullptr);
    play("se001");
    return;
  }
  // Everything the new menu needs is copied before this one goes.
  std::shared_ptr<menu2::CMenu2> grid = current_grid();
  const menu2::GridT<int, int> cell = grid ? grid->GetCursor() : menu2::GridT<int, int>{0, 0};
  const bool from_system = from_system_menu;
  const bool first = kept_flags[0], second = kept_flags[1];
  const int page = current_page;
  std::shared_ptr<toplevel_menu_t> held = shared_from_this();
  // The last caller_t to go tells the listeners that the toplevel menus have ended. Holding it
  // across the gap lets the new menu's constructor pick up the same one, so listeners hear neither
  // an end nor a new start.
  std::shared_ptr<caller_t> held_caller = caller;
  close(false);
  std::shared_ptr<save_load_menu_t> next;
  if (k == kLoadKind) {
    next = std::make_shared<load_menu_t>(from_system, first, second, page, 0);
  } else {
    next = std::make_shared<save_menu_t>(from_system, first, second, page, 0);
  }
  next->build(&cell);
  PushToplevelMenu(next);
  PlaySystemSound("se001");
}

void save_menu_t::on_slot_chosen(int slot) {
  if (slot < 0) {
    close(false);
    return;
  }
  pending_slot = slot;
  std::weak_ptr<toplevel_menu_t> weak_self = weak_from_this();
  SaveAndNotify(slot, 0, from_system_menu, 0, 0, false, [weak_self](int result) {
    std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
    if (!self) return;
    auto* menu = static_cast<save_menu_t*>(self.get());
    if (result != 0) {
      menu->pending_slot = -1;
      return;
    }
    // A menu of the system menu's group takes the whole group with it; one opened apart closes
    // alone.
    if (menu->from_system_menu) {
      CloseSystemMenuGroup(false);
    } else {
      menu->close(false);
    }
  });
}

// Empty and occupied slots are both accepted, from 0 to kOrdinarySlotCount - 1.
bool save_menu_t::is_slot_selectable(int slot, const SaveSlotInfo&) const {
  return slot >= 0 && slot < kOrdinarySlotCount;
}

void load_menu_t::on_slot_chosen(int slot) {
  if (slot < 0) {
    close(false);
    return;
  }
  target_slot = slot;
  std::weak_ptr<toplevel_menu_t> weak_self = weak_from_this();
  LoadAndNotify(slot, 0, from_system_menu, 0, 0, false, [weak_self](int result) {
    std::shared_ptr<toplevel_menu_t> self = weak_self.lock();
    if (!self) return;
    if (result != 0) {
      static_cast<load_menu_t*>(self.get())->target_slot = -1;
      return;
    }
    CloseSystemMenuGroup(true);
  }, false);
}

// Unlike saving, loading needs an existing save, and its range runs up to and including
// kInterruptSlot.
bool load_menu_t::is_slot_selectable(int slot, const SaveSlotInfo& info) const {
  return info.exists != 0 && slot >= 0 && slot <= kInterruptSlot;
}

void RegisterSaveLoadMenuKinds() {
  toplevel_kinds_t kinds = ToplevelKinds();
  kinds.is_save_load_menu = [](const toplevel_menu_t& m) { return dynamic_cast<const save_load_menu_t*>(&m) != nullptr; };
  kinds.is_save_menu = [](const toplevel_menu_t& m) { return dynamic_cast<const save_menu_t*>(&m) != nullptr; };
  kinds.is_load_menu = [](const toplevel_menu_t& m) { return dynamic_cast<const load_menu_t*>(&m) != nullptr; };
  SetToplevelKinds(std::move(kinds));
}

}  // namespace velkor::save
