#pragma once
// The build-up list (command 52) and a companion's build-up menu: raise the level the companion
// comes back to after a reset by 1 to k levels, as far as the money pays, each at its price.
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/effects/buildup_effect.h"
#include "camp/items/valets_menu.h"
#include "camp/menu/menu_node.h"

namespace velkor::camp {

class buildup_menu_t : public menu_node_t, public buildup_effect_t {
 public:
  static constexpr int32_t kLevelsFormat = 117;
  static constexpr int32_t kAtLimit = 161;
  static constexpr int32_t kMoneyShort = 110;

  class data_t : public base_valets_menu_t::data_t {
   public:
    static constexpr int32_t kMode = 1;

    data_t(system_t* system, int32_t race) : base_valets_menu_t::data_t(system, race, kMode) {}

    // The build level: the higher of the level and the level the best experience reaches.
    string_t count_text() const override;
    bool is_enabled() const override { return true; }
    // Grey at the companion level limit.
    uint32_t text_colour(bool enabled) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(system, race); }
    void append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const override;
  };

  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    explicit plugin_t(system_t* system);

    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t race) override;

   private:
    // While the list lives the companion sheets show the stored experience's level.
    std::shared_ptr<bool> describe_stored_;
  };

  buildup_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, const data_t& row,
                 menu_point_t position);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;

  int32_t race() const { return row_.race; }

  // The affordable build-up prices: entry n is the price of n levels, entry 0 is 0.
  std::vector<int32_t> costs;

 private:
  void add_rows(widget::menu::menu_t& menu);
  void build_up(int32_t levels, const inputter::state_t& state);

  data_t row_;
  menu_point_t position_;
  std::shared_ptr<void> unit_entry_;
};

// The build-up menu beside the row (`row` is its screen point); null when it did not open.
std::shared_ptr<menu_node_t> make_buildup_menu(menu_node_t& parent, const buildup_menu_t::data_t& row,
                                               menu_point_t row_point);

}  // namespace velkor::camp
