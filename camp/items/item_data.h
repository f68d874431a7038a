#pragma once
// The item row of the camp lists over a copy of one item record, the mix-in of rows that know
// where their item lies, and the belongings row over a record of the bag.
#include <cstdint>
#include <utility>

#include "camp/items/itemlike_data.h"
#include "data/items/item_record.h"

namespace velkor::data {
class item_list_t;
}

namespace velkor::camp {

class item_data_t : public itemlike_data_t {
 public:
  // Where the row's item lies; rows without it describe as rows outside the bag.
  struct holding_t {
    holding_t(data::item_list_t* list, int32_t index) : list(list), index(index) {}
    virtual ~holding_t() = default;

    data::item_list_t* list;
    int32_t index;
  };

  item_data_t(system_t* system, const data::item_t& item);

  std::pair<int32_t, int32_t> key() const override;
  string_t label() const override;
  string_t count_text() const override;
  bool is_identified_item() const override;
  void describe(held_handles_t& held, int32_t preview_mode) const override;

  const data::item_t& item() const { return item_; }

 protected:
  item_data_t(const item_data_t&) = default;

 private:
  void preview_equipment(held_handles_t& held, int32_t race, int32_t mode, bool bag_row) const;
  const holding_t* holding() const { return dynamic_cast<const holding_t*>(this); }

  data::item_t item_;
};

// Rows of the packed item lists: an item row that knows its list and index.
class packed_items_item_data_t : public item_data_t, public item_data_t::holding_t {
 public:
  packed_items_item_data_t(system_t* system, const data::item_t& item, data::item_list_t* list, int32_t index)
      : item_data_t(system, item), item_data_t::holding_t(list, index) {}
};

class belongings_item_data_t : public packed_items_item_data_t {
 public:
  belongings_item_data_t(system_t* system, const data::item_t& item, int32_t index);
};

// The icon number of the image record of equipment's wearer; 0 for an item nobody wears.
int32_t wearer_icon(const data::item_t& item);

struct bag_locator_t {
  int32_t id = 0;
  uint32_t index_hint = 0;
  int32_t whole_list = 0;
};

// Finds an item again after the bag changed: {found, index}.
std::pair<bool, int32_t> locate_in_bag(const bag_locator_t& locator);

// The status viewer's preview of the worn piece a plus-level item would raise.
void preview_equipment_boost(system_t& system, const data::item_t& item, held_handles_t& held);

// A status-viewer preview of the record for the player, worn (wear) or taken off, coloured by the
// sign of change; empty without a status viewer.
std::shared_ptr<void> preview_equipment(system_t& system, const data::item_t& item, bool wear, int32_t change);

}  // namespace velkor::camp
