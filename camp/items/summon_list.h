#pragma once
// The companions a summoning skill can call: one row per companion with its level, white when it
// can be called, yellow when it is already out; deciding a row uses the skill on it.
#include <cstdint>
#include <memory>

#include "camp/items/itemlike_plugin.h"

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::camp {

class summon2_menu_t {
 public:
  class plugin_t : public itemlike_plugin_t {
   public:
    plugin_t(system_t* system, int32_t skill_id, const info::skillinf_t* skill);

    float offset_x(float left, float width, float offset) override;
    // A cancel still held from the menu that opened the list does not close it by a long press.
    void after_open(itemlike_menu_t& menu, widget::menu::menu_t& list) override;
    string_t title() override;
    string_t title_right() override;
    bool has_close_line() override { return true; }
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;

    int32_t skill_id;
    const info::skillinf_t* skill;
    std::shared_ptr<void const> held_state;
  };

  class data_t : public itemlike_data_t {
   public:
    data_t(system_t* system, int32_t race, const info::skillinf_t* usable)
        : itemlike_data_t(system), race(race), usable(usable) {}

    std::pair<int32_t, int32_t> key() const override;
    string_t label() const override;
    string_t count_text() const override;
    bool is_enabled() const override;
    uint32_t text_colour(bool enabled) const override;
    void describe(held_handles_t&, int32_t) const override {}
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    int32_t race;
    const info::skillinf_t* usable;
  };
};

// The summon list of command 91 (the summoning skill 0x1000002c); null for other commands.
std::unique_ptr<itemlike_plugin_t> make_summon_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
