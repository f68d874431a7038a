/*
 * Shows the bag, storage or delivery box for certain menu commands without letting an item be
 * used. make_stand_in_list maps the command id to an item list, and paging and organizing come
 * from the base plugin. Ids without an item list are passed on to make_valet_list, whose null
 * result goes back to the caller.
 */
#include "camp/items/stand_in_lists.h"

#include "camp/items/item_data.h"
#include "camp/items/valet_list.h"
#include "camp/system/camp_sound.h"
#include "data/items/item_list.h"

namespace velkor::camp {
namespace {

class shown_item_row_t : public packed_items_item_data_t {
 public:
  using packed_items_item_data_t::packed_items_item_data_t;

  bool is_enabled() const override { return true; }
  void describe_for_cursor(held_handles_t& held) const override { describe(held, 3); }
  int32_t decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&, bool) const override {
    // The row counts as enabled so that it is not greyed, yet choosing it plays se003 and returns
    // -1 without touching the item.
    play_sound("se003");
    return -1;
  }
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<shown_item_row_t>(*this); }
};

data::item_list_t* list_for_command(int32_t id) {
  switch (id) {
    case 33:  // belongings
    case 34:
    case 42:  // refine
    case 45:  // entrust
      return &data::bag();
    case 46:  // withdraw
      return &data::storage();
    case 47:  // delivery
      return &data::delivery_box();
    default:
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<itemlike_data_t> stand_in_list_plugin_t::make_data(const data::item_t& item, int32_t index) {
  return std::make_unique<shown_item_row_t>(system, item, list, index);
}

std::unique_ptr<itemlike_plugin_t> make_stand_in_list(system_t& system, int32_t command_id) {
  data::item_list_t* list = list_for_command(command_id);
  if (list == nullptr) return make_valet_list(system, command_id);
  return std::make_unique<stand_in_list_plugin_t>(&system, list, command_id);
}

}  // namespace velkor::camp
