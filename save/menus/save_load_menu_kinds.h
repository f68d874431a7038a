#pragma once
// The save and load menus: what each does with a chosen slot, which slots it accepts, and the
// header bar's switch from one to the other on the same page.
#include "save/menus/save_load_menu.h"

namespace velkor::save {

// The common base of the save and load menus: slot information from the slot cache.
class save_load_menu2_t : public save_load_menu_t {
 public:
  using save_load_menu_t::save_load_menu_t;
  bool read_slot_info(int slot, SaveSlotInfo& info) const override;
  void switch_kind(save_load_kind kind) override;
};

class save_menu_t : public save_load_menu2_t {
 public:
  save_menu_t(bool from_system_menu, bool first_kept_flag, bool second_kept_flag, int32_t preset_page, int unused)
      : save_load_menu2_t(from_system_menu, first_kept_flag, kSaveKind, second_kept_flag, preset_page, unused) {}
  void on_slot_chosen(int slot) override;
  bool is_slot_selectable(int slot, const SaveSlotInfo& info) const override;
};

class load_menu_t : public save_load_menu2_t {
 public:
  load_menu_t(bool from_system_menu, bool first_kept_flag, bool second_kept_flag, int32_t preset_page, int unused)
      : save_load_menu2_t(from_system_menu, first_kept_flag, kLoadKind, second_kept_flag, preset_page, unused) {}
  void on_slot_chosen(int slot) override;
  bool is_slot_selectable(int slot, const SaveSlotInfo& info) const override;
};

// Tells the toplevel queries which menus are save and load menus; the system menu's kind stays.
void RegisterSaveLoadMenuKinds();

}  // namespace velkor::save
