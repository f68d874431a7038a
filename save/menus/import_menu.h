#pragma once
// The menu in which a script lets the player pick a save of an earlier title: the slots of the
// import folder, those that can be imported enabled, the choice left in the script variable
// "Result" (-1 on cancel) once the menus are gone.
#include <memory>
#include <string>

#include "save/menus/save_load_menu.h"

namespace velkor::save {

// The menus over another title's saves.
class port_menu_t : public save_load_menu_t {
 public:
  using save_load_menu_t::save_load_menu_t;
};

// Hands the chosen slot back to the script that opened the menu.
class import_menu_t : public virtual port_menu_t {
 public:
  import_menu_t() : port_menu_t(false, true, kImportSourceKind, false, -1, 0) {}
  void build(const menu2::GridT<int, int>* cursor) override;
  void on_slot_chosen(int slot) override;
  std::string default_prompt() const override;
  bool is_slot_selectable(int slot, const SaveSlotInfo& info) const override;

 protected:
  std::shared_ptr<variable_writer_t> result;
};

// Reads the slots of the import folder.
class fellow_menu_t : public virtual port_menu_t {
 public:
  fellow_menu_t() : port_menu_t(false, true, kImportSourceKind, false, -1, 0) {}
  bool read_slot_info(int slot, SaveSlotInfo& info) const override;

 protected:
  int slot_file_kind() const override { return 2; }
};

class direct_import_menu_t : public import_menu_t, public fellow_menu_t {
 public:
  direct_import_menu_t() : port_menu_t(false, true, kImportSourceKind, false, -1, 0) {}
};

}  // namespace velkor::save
