#pragma once
// The youkon list (command 54): one row per companion with its youkon total; choosing a row opens
// the companion's youkon commands. While the list is open the barn's money panel shows the
// player's youkon stock.
#include <cstdint>
#include <memory>

#include "camp/items/valets_menu.h"

namespace velkor::camp {

class youkon_menu_t {
 public:
  class data_t : public base_valets_menu_t::data_t {
   public:
    static constexpr int32_t kMode = 2;

    data_t(system_t* system, int32_t race) : base_valets_menu_t::data_t(system, race, kMode) {}

    // The companion's youkon total; "0" without a companion.
    string_t count_text() const override;
    bool is_enabled() const override { return true; }
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(system, race); }
    void append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const override;
  };

  class plugin_t : public base_valets_menu_t::plugin_t {
   public:
    explicit plugin_t(system_t* system);

    string_t title() override;
    string_t title_right() override;
    std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t race) override;

   private:
    std::shared_ptr<int32_t> watch_;
  };
};

// The sheet with these youkon values, then the companion's youkon bonuses of all three kinds.
void append_youkon_entries(held_handles_t& held, system_t* system, int32_t race, const int32_t* values);

}  // namespace velkor::camp
