#pragma once
// The shortcut list: the ten slots in slot order, each row using what its slot holds.
#include <cstdint>
#include <memory>

#include "camp/items/item_data.h"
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

  // What choosing an item slot whose item lies in the bag does.
  enum use_state_t : int32_t {
    kNotComputed = 0,
    kUnusable = 1,
    kAppraisalList = 2,
    kRefusedUse = 3,
    kExtraList = 4,
    kConsume = 5,
    kEquip = 6,
    kUnequip = 7,
    kThrowMode0 = 8,
    kThrowMode1 = 9,
    kThrowMode2 = 10,
    kTransferList = 11,
  };

  // An item slot whose item lies in the bag: used, put on, taken off or thrown from the list.
  class have_data_t : public item_data_t, public item_data_t::holding_t {
   public:
    have_data_t(system_t* system, int32_t digit, const data::item_t& item, int32_t index);

    string_t label() const override;
    string_t count_text() const override { return string_t(); }
    bool is_enabled() const override { return use_state() != kUnusable; }
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<have_data_t>(*this); }

    // Asked of the game-data interface once, on first need.
    int32_t use_state() const;

   private:
    int32_t digit_;
    mutable int32_t use_state_ = kNotComputed;
  };

  // An item slot whose item is not in the bag: its name (and level), never chosen.
  class devoid_data_t : public item_data_t {
   public:
    devoid_data_t(system_t* system, int32_t digit, const data::item_t& item);

    string_t label() const override;
    string_t count_text() const override { return string_t(); }
    bool is_enabled() const override { return false; }
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t&, const menu2::CMenu2Item*, const inputter::state_t&, bool) const override {
      return -1;
    }
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<devoid_data_t>(*this); }

   private:
    int32_t digit_;
  };
};

// The item name with every inline icon code ("{" hex digits "}") taken out; code page 932 aware.
string_t strip_icon_codes(const string_t& text);

// The row of an item slot: the bag's record it refers to, else the item as the table knows it,
// else an empty row (null).
std::unique_ptr<itemlike_data_t> make_item_slot_row(system_t* system, int32_t digit, int32_t id, int32_t extra);

// The list of command 48; null for other commands.
std::unique_ptr<itemlike_plugin_t> make_shortcuts_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
