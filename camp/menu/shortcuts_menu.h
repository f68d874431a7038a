#pragma once
// The shortcut list: the ten slots in slot order, each row using what its slot holds.
#include <cstdint>
#include <memory>

#include "camp/items/itemlike_plugin.h"

namespace velkor::camp {

class shortcuts_menu_t {
 public:
  class plugin_t : public itemlike_plugin_t {
   public:
    plugin_t(system_t* system, int32_t start_row) : itemlike_plugin_t(system), start_row(start_row) {}

    void adjust_position(position_t& position) override { position = {160, 140}; }
    string_t title() override;
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
    int32_t initial_row() override;
    bool has_close_line() override { return true; }
    bool digit_picks_row() override { return true; }
    bool rebuild_on_switch(itemlike_menu_t&) override { return true; }

    // One row per slot, in slot order.
    std::vector<std::unique_ptr<itemlike_data_t>> rows();

    int32_t start_row;
  };
};

// The list of command 48; null for other commands.
std::unique_ptr<itemlike_plugin_t> make_shortcuts_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
