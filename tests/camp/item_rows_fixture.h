#pragma once
// Item records of the test's tables, and a bag row with the operations the camp menus' rows
// supply: always enabled, the automatic preview under the cursor, a decide that keeps the menu.
#include <memory>

#include "camp/items/item_data.h"
#include "vlib/records/info_lookups.h"

namespace camp_test {

// An identified record of the kind the tables hold under id; a stack of count unless equipment.
inline velkor::data::item_t MakeItem(int32_t id, int32_t count = 1) {
  velkor::data::item_t item;
  item.init(velkor::info::find_unitinf(id), 2);
  if (!item.is_equipment()) item.stack_count = count;
  return item;
}

class PlainBagRow : public velkor::camp::belongings_item_data_t {
 public:
  PlainBagRow(velkor::camp::system_t* system, const velkor::data::item_t& item, int32_t index = 0)
      : belongings_item_data_t(system, item, index) {}

  bool is_enabled() const override { return true; }
  void describe_for_cursor(velkor::camp::held_handles_t& held) const override { describe(held, 3); }
  int32_t decide(velkor::camp::itemlike_menu_t&, const menu2::CMenu2Item*, const velkor::inputter::state_t&,
                 bool) const override {
    return 0;
  }
  std::unique_ptr<velkor::camp::itemlike_data_t> clone() const override {
    return std::make_unique<PlainBagRow>(*this);
  }
};

}  // namespace camp_test
