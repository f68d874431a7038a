#pragma once
// The bag as a paged list whose rows open a short command menu for their item: use, equip or
// take off, in battle the three throws and putting down, in the camp close. A use of an item
// that works on another item opens that item's target list instead.
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/callbacks/trade_callbacks.h"
#include "camp/items/item_data.h"
#include "camp/items/packed_itemlike_plugin.h"
#include "camp/menu/itemlike_submenu.h"
#include "camp/panel/balloon_viewer.h"

namespace velkor::camp {

class itemlike_menu_t;

// The bag list's policy over the packed-list plugin.
class belongings_plugin_t : public packed_itemlike_plugin_t {
 public:
  belongings_plugin_t(system_t* system, int32_t command_id);

  string_t title() override { return count_title(command_id); }
  bool has_close_line() override { return true; }

  int32_t command_id;
};

class belongings_menu_t : public itemlike_submenu_ex {
 public:
  enum command_t : int32_t {
    kClose = 41,
    kUse = 81,
    kEquip = 82,
    kTakeOff = 83,
    kThrow = 84,
    kThrowMode1 = 85,
    kThrowMode2 = 86,
    kPutDown = 87,
  };
  enum default_entry_t : int32_t { kNoDefault = 0, kDefaultEquip = 1, kDefaultTakeOff = 2, kDefaultUse = 3 };

  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t* system, int32_t command_id);

    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;
  };

  class data_t : public belongings_item_data_t {
   public:
    using belongings_item_data_t::belongings_item_data_t;

    bool is_enabled() const override { return true; }
    void describe_for_cursor(held_handles_t& held) const override { describe(held, 3); }
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };

  using entry_t = belongings_command_t;

  belongings_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, const data_t& row,
                    int32_t page_position, menu_point_t row_point);

  void build() override;
  int32_t run_command(int32_t command_id, const inputter::state_t& state, bool flag) override;
  void command_help(int32_t command_id, held_list_t& held) override;

  // The entries for the row's item, in menu order; sets the default entry.
  std::vector<entry_t> collect_entries();
  const data_t& bag_row() const { return static_cast<const data_t&>(*row); }

  int32_t page_position;
  int32_t default_entry = kNoDefault;
  menu_point_t position;
  balloon_viewer_t::handle_t balloon;
  std::shared_ptr<void> balloon_shown;
  std::shared_ptr<void> description;
};

// How far the command menu of a row at page position p rises so that its n entries stay on the
// page: 0 for the top row, up to (n - 1) rows of 24 pixels for the last.
int32_t command_menu_lift(int32_t page_position, int32_t entry_count);

// The list a camp command over the item lists opens; null for commands without one.
std::unique_ptr<itemlike_plugin_t> make_camp_item_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
