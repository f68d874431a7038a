#pragma once
// The refinery's list over the bag and its "+k" menu: each step raises a weapon's level by one
// for the next price of the level-cost table; the player pays the sum of the steps chosen.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "camp/items/item_data.h"
#include "camp/items/packed_itemlike_plugin.h"
#include "camp/menu/itemlike_submenu.h"

namespace velkor::camp {

struct refine_option_t {
  int32_t level;  // before the step below level 0, else the level reached
  int32_t cost;   // negative: what the k steps cost together
};

struct refine_options_t {
  std::map<int32_t, refine_option_t> by_steps;  // k (1, 2, ...) -> option
  bool raisable = false;
};

// The steps the money pays for (every step when all) of the item over the cost table.
refine_options_t refine_options(const std::vector<int32_t>& table, const data::item_t& item, int64_t money, bool all);

class refine_menu_t : public itemlike_submenu_t {
 public:
  class plugin_t : public packed_itemlike_plugin_t {
   public:
    explicit plugin_t(system_t* system);

    string_t title() override { return count_title(42); }
    void adjust_position(position_t& position) override;
    bool has_close_line() override { return true; }
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

    // Keeps the status panel's attack row (or row 3 for a race whose record asks for it) marked
    // while the list lives.
    std::shared_ptr<void> status_highlight;
  };

  class data_t : public belongings_item_data_t {
   public:
    using belongings_item_data_t::belongings_item_data_t;

    bool is_enabled() const override { return true; }
    uint32_t text_colour(bool enabled) const override;
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    // The item can rise by one level.
    bool refinable() const;
    // Raising it is previewed on the status panel (a refinable item with the panel up).
    bool previews_raise() const;
    // The status panel and the balloon compare the item as it would be steps levels higher.
    void describe_raised(held_handles_t& held, int32_t steps) const;
  };

  refine_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, const data_t& row,
                menu_point_t row_point)
      : itemlike_submenu_t(std::move(self), system, parent_path, row), position(row_point) {}

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  int filter_input(int input_id, bool is_repeat, bool by_pointer) override;
  void describe(const item_t* item, held_list_t& held) override;

  const data_t& refine_row() const { return static_cast<const data_t&>(*row); }

  refine_options_t options;
  menu_point_t position;
};

}  // namespace velkor::camp
