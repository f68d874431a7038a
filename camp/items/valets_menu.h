#pragma once
// What the three companion lists (youkon, youriki, build-up) share: a row per companion keyed by
// its race and described by its sheet, and a policy that lists the companions in the unit
// table's order, leaving out those that stay only for one expedition.
#include <cstdint>
#include <memory>
#include <vector>

#include "camp/items/itemlike_plugin.h"

namespace velkor::camp {

class balloon_viewer_t;

class valetslike_menu_t {
 public:
  class data_t : public itemlike_data_t {
   public:
    data_t(system_t* system, int32_t race, int32_t mode) : itemlike_data_t(system), race(race), mode(mode) {}

    std::pair<int32_t, int32_t> key() const override { return {race, 0}; }
    string_t label() const override;
    void describe(held_handles_t& held, int32_t preview_mode) const override;
    void describe_for_cursor(held_handles_t& held) const override { describe(held, 0); }
    // The companion's entries for the balloon; `viewer` is the camp's balloon viewer or null.
    virtual void append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const = 0;

    int32_t race;
    int32_t mode;  // the sheet's rule: 1 build-up, 2 youkon, 3 youriki

   protected:
    data_t(const data_t& other) = default;
  };
};

class base_valets_menu_t {
 public:
  class data_t : public valetslike_menu_t::data_t {
   public:
    using valetslike_menu_t::data_t::data_t;

    // The companion's level; empty without a companion.
    string_t count_text() const override;
    void append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const override;

   protected:
    data_t(const data_t& other) = default;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    using itemlike_plugin_t::itemlike_plugin_t;

    void adjust_position(position_t& position) override;
    int32_t empty_text_id() override { return 128; }
    bool has_close_line() override { return true; }
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
    virtual std::unique_ptr<itemlike_data_t> make_row(itemlike_menu_t& menu, int32_t race) = 0;
  };
};

// The races the companion lists show, in order: by the unit record's list order (no record last),
// ties by race; companions that leave after one expedition are left out.
std::vector<int32_t> listed_valet_races();

// A decimal number as the companion rows show it.
string_t valet_number_text(int32_t value);

// The companion sheet in the row's rule, when the camp shows a balloon.
void append_valet_sheet(held_handles_t& held, system_t* system, int32_t race, int32_t mode);

}  // namespace velkor::camp
