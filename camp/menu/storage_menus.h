#pragma once
// The lists that move items between the bag, the storage and the delivery box: entrust (bag to
// storage), withdraw (storage to bag) and the delivery box (to the bag one record at a time, or
// everything that fits into the storage at once after a question).
#include <cstdint>
#include <memory>

#include "camp/items/item_data.h"
#include "camp/menu/belongings_menu.h"

namespace velkor::camp {

// A row that moves its record to the destination list when decided: one piece, or with Ctrl
// the whole stack as far as it fits.
class moving_row_t : public packed_items_item_data_t {
 public:
  moving_row_t(system_t* system, const data::item_t& item, data::item_list_t* source, int32_t index,
               data::item_list_t* destination, int32_t describe_mode)
      : packed_items_item_data_t(system, item, source, index), destination(destination), describe_mode(describe_mode) {}

  bool is_enabled() const override { return true; }
  void describe_for_cursor(held_handles_t& held) const override { describe(held, describe_mode); }
  int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                 bool flag) const override;
  std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<moving_row_t>(*this); }

  data::item_list_t* destination;
  int32_t describe_mode;
};

// The three lists share the title "name, count/capacity of the other list" and the centred place.
class storage_plugin_t : public packed_itemlike_plugin_t {
 public:
  storage_plugin_t(system_t* system, data::item_list_t* shown, data::item_list_t* destination, int32_t name_id,
                   int32_t format_id, int32_t describe_mode);

  string_t title() override;
  void adjust_position(position_t& position) override;
  bool has_close_line() override { return true; }
  std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

  data::item_list_t* destination;
  int32_t name_id;
  int32_t format_id;
  int32_t describe_mode;
};

class delivery_plugin_t : public storage_plugin_t {
 public:
  static constexpr int32_t kReceiveAll = 50;

  explicit delivery_plugin_t(system_t* system);

  int visible_rows() override { return storage_plugin_t::visible_rows() + 1; }
  void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
  int32_t on_decide(velkor::text_id id, bool enabled, const inputter::state_t& state, itemlike_menu_t& menu,
                    held_handles_t& held) override;
};

// What a move of the whole box into the storage would do, tried on copies.
struct receive_all_trial_t {
  bool empties_box = false;
  int32_t moved = 0;
};
receive_all_trial_t try_receive_all();

// The list for commands 45 (entrust), 46 (withdraw) and 47 (delivery box); null for others.
std::unique_ptr<itemlike_plugin_t> make_storage_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
