#pragma once
// The skill lists of the command menu: the player's skills, the player's deviltry skills and the
// companion skills. In the camp they only show the skills; in a battle deciding a row uses it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "camp/items/itemlike_plugin.h"
#include "data/game_data_io.h"

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::camp {

// The command id that stands for the player's standard attack, whichever skill that is.
inline constexpr int32_t kStandardAttackKey = 0x10000001;

using skill_rows_t = std::vector<std::unique_ptr<itemlike_data_t>>;

class skill_menu_t {
 public:
  class data_t : public itemlike_data_t {
   public:
    data_t(system_t* system, int32_t skill_id);

    std::pair<int32_t, int32_t> key() const override;
    string_t label() const override;
    string_t count_text() const override;
    bool is_enabled() const override;
    bool is_shortcut_target() const override { return true; }
    void describe(held_handles_t&, int32_t) const override {}
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    int32_t skill_id;
    const info::skillinf_t* skill;
    bool free;  // the difficulty makes skills cost nothing
    bool summon;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    explicit plugin_t(system_t* system, int32_t start_row = -1) : itemlike_plugin_t(system), start_row(start_row) {}

    int visible_rows() override;
    string_t title() override;
    string_t title_right() override;
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
    int32_t initial_row() override;
    bool has_close_line() override { return true; }
    bool rebuild_on_switch(itemlike_menu_t&) override { return true; }
    bool digit_registers_shortcut() override { return true; }

    skill_rows_t rows();
    // The skill list of the current race, asked for once per race.
    const data::io_t::skill_list_t& race_skills();

    int32_t start_row;
    std::map<int32_t, data::io_t::skill_list_t> cache;
  };
};

class devil_menu_t {
 public:
  class data_t : public itemlike_data_t {
   public:
    data_t(system_t* system, int32_t skill_id, bool available);

    std::pair<int32_t, int32_t> key() const override { return {skill_id, 0}; }
    string_t label() const override;
    string_t count_text() const override;
    bool is_enabled() const override;
    bool is_shortcut_target() const override { return true; }
    void describe(held_handles_t&, int32_t) const override {}
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    int32_t skill_id;
    const info::skillinf_t* skill;
    bool available;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    explicit plugin_t(system_t* system, int32_t start_row = -1) : itemlike_plugin_t(system), start_row(start_row) {}

    string_t title() override;
    string_t title_right() override;
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
    int32_t initial_row() override;
    bool has_close_line() override { return true; }
    bool rebuild_on_switch(itemlike_menu_t&) override { return true; }
    bool digit_registers_shortcut() override { return true; }

    skill_rows_t rows();

    int32_t start_row;
  };
};

class repos_menu_t {
 public:
  class data_t : public itemlike_data_t {
   public:
    data_t(system_t* system, int32_t skill_id);

    std::pair<int32_t, int32_t> key() const override { return {skill_id, 0}; }
    string_t label() const override;
    string_t count_text() const override { return string_t(); }
    bool is_enabled() const override;
    bool is_shortcut_target() const override { return true; }
    void describe(held_handles_t&, int32_t) const override {}
    void describe_for_cursor(held_handles_t& held) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    int32_t skill_id;
    const info::skillinf_t* skill;
  };

  class plugin_t : public itemlike_plugin_t {
   public:
    explicit plugin_t(system_t* system, int32_t start_row = -1) : itemlike_plugin_t(system), start_row(start_row) {}

    string_t title() override;
    void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
    int32_t initial_row() override;
    bool has_close_line() override { return true; }
    bool digit_registers_shortcut() override { return true; }

    skill_rows_t rows();

    int32_t start_row;
  };
};

// The record that a companion skill of effect kind 55 is previewed with: its effect parameter as
// the use parameter and the fixed use id 0x220000f0.
info::skillinf_t preview_record(const info::skillinf_t& skill);

// The skill list of commands 36, 37 and 58; null for other commands.
std::unique_ptr<itemlike_plugin_t> make_skill_list(system_t& system, int32_t command_id);

}  // namespace velkor::camp
