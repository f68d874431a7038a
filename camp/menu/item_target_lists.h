#pragma once
// The lists over the bag that a tool opens to choose the item it works on: appraisal,
// enhancement and transfer. The tool (the user) is a bag item named by id and index hint, or a
// held item record; every decide goes through the game-data interface.
#include <cstdint>
#include <memory>
#include <utility>

#include "camp/menu/belongings_menu.h"

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::camp {

// The tool that acts on the chosen row.
struct item_user_t {
  int32_t item_id = 0;
  int32_t index_hint = 0;
  std::shared_ptr<data::item_t> held;  // null when the user is a bag item
};

// {found, index}: a held record is found at -1; a bag item is searched from its hint to the end,
// then from the start.
std::pair<bool, int32_t> find_user_item(const item_user_t& user);

// Dims every "[hex]" colour tag of a code page 932 text: each digit v becomes (v + 1) / 2.
string_t dim_colour_tags(const string_t& text);

// The policy shared by the three lists: the bag, titled with the user's name.
class target_list_plugin_t : public belongings_plugin_t {
 public:
  target_list_plugin_t(system_t* system, item_user_t user);

  // A bag tool's list opens its next menu at a fixed offset; a held tool's beside the list.
  float offset_x(float left, float width, float offset) override;
  // A cancel still held from the pop-up that opened the list does not close it by a long press.
  void after_open(itemlike_menu_t& menu, widget::menu::menu_t& list) override;
  string_t title() override;
  // Sorting would move the tool the list was opened for.
  bool organize_disabled() override { return true; }

  item_user_t user;
};

// The row part shared by the three lists: the user and the index checks of every decide.
class target_row_t : public belongings_item_data_t {
 public:
  target_row_t(system_t* system, const data::item_t& item, int32_t index, item_user_t user)
      : belongings_item_data_t(system, item, index), user(std::move(user)) {}

  void describe_for_cursor(held_handles_t& held) const override { describe(held, 1); }
  // The bag record of the row while its index lies in the bag; null otherwise.
  data::item_t* bag_record() const;
  // Uses the tool up, or its held record, once the row's item was worked on.
  int32_t use_tool(int32_t user_index, const inputter::state_t& state, data::item_t* before,
                   data::item_t* after) const;

  item_user_t user;
};

class appraise_menu_t {
 public:
  class plugin_t : public target_list_plugin_t {
   public:
    plugin_t(system_t* system, item_user_t user)
        : itemlike_plugin_t(system), target_list_plugin_t(system, std::move(user)) {}
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;
  };

  class data_t : public target_row_t {
   public:
    using target_row_t::target_row_t;
    bool is_enabled() const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }
  };
};

class extra_menu_t {
 public:
  class plugin_t : public target_list_plugin_t {
   public:
    plugin_t(system_t* system, item_user_t user)
        : itemlike_plugin_t(system), target_list_plugin_t(system, std::move(user)) {}
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;
  };

  class data_t : public target_row_t {
   public:
    data_t(system_t* system, const data::item_t& item, int32_t index, item_user_t user,
           const info::skillinf_t* skill)
        : target_row_t(system, item, index, std::move(user)), skill(skill) {}
    bool is_enabled() const override;
    void adjust_preview_mode(int32_t& mode) const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    const info::skillinf_t* skill;
  };
};

class transfer_menu_t {
 public:
  class plugin_t : public target_list_plugin_t {
   public:
    plugin_t(system_t* system, item_user_t user)
        : itemlike_plugin_t(system), target_list_plugin_t(system, std::move(user)) {}
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;
  };

  class data_t : public target_row_t {
   public:
    using target_row_t::target_row_t;
    string_t label() const override;
    bool is_enabled() const override;
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

   private:
    bool compute_enabled() const;
    int32_t transfer(data::item_t& record, const inputter::state_t& state) const;

    mutable int32_t enabled_state = 0;  // 0 not yet computed, -1 no, 1 yes
  };
};

// Cooking: a skill turns a piece of food of the bag into sweets.
class food2sweets_menu_t {
 public:
  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t* system, int32_t skill_id, const info::skillinf_t* skill)
        : itemlike_plugin_t(system), belongings_plugin_t(system, 0), skill_id(skill_id), skill(skill) {}
    float offset_x(float left, float width, float offset) override;
    string_t title() override;
    bool organize_disabled() override { return true; }
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

    int32_t skill_id;
    const info::skillinf_t* skill;
  };

  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t* system, const data::item_t& item, int32_t index, const info::skillinf_t* skill)
        : belongings_item_data_t(system, item, index), skill(skill) {}
    bool is_enabled() const override;
    void describe_for_cursor(held_handles_t& held) const override { describe(held, 1); }
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    const info::skillinf_t* skill;
  };
};

// Exchange: a held item record changes places with a bag item.
class swap_menu_t {
 public:
  class plugin_t : public belongings_plugin_t {
   public:
    plugin_t(system_t* system, std::shared_ptr<data::item_t> held);
    string_t title() override { return held_name; }
    std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

    std::shared_ptr<data::item_t> held;
    string_t held_name;
  };

  class data_t : public belongings_item_data_t {
   public:
    data_t(system_t* system, const data::item_t& item, int32_t index, std::shared_ptr<data::item_t> held)
        : belongings_item_data_t(system, item, index), held(std::move(held)) {}
    bool is_enabled() const override;
    void describe_for_cursor(held_handles_t& held_handles) const override { describe(held_handles, 3); }
    int32_t decide(itemlike_menu_t& menu, const menu2::CMenu2Item* item, const inputter::state_t& state,
                   bool flag) const override;
    std::unique_ptr<itemlike_data_t> clone() const override { return std::make_unique<data_t>(*this); }

    std::shared_ptr<data::item_t> held;
  };
};

}  // namespace velkor::camp
