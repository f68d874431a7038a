#pragma once
// The interface through which the camp menus, the battle's menus and some bindings read and
// change the game state. The root declares every operation; operations that only make sense in
// a battle answer nothing, "not allowed" or "refused" by default. The item-list operations and
// the status sheet touch stored data only: velkor::data::io_t holds their one body, which the
// camp and the battle implementations share.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/mastered_skills.h"
#include "data/party/status_growth.h"
#include "vlib/basic_string.h"

namespace velkor::core {
class has_3d_t;
}
namespace velkor::info {
struct skillinf_t;
}
namespace velkor::data {
struct item_t;
class item_list_t;

struct level_info_t {
  int32_t race = 0;
  int32_t level = 0;
  int32_t best_level = 0;
  int32_t experience = 0;
  int32_t needed = 0;
  int32_t reserved = 0;  // always 0
  bool valid = true;
};

struct status_sheet_t {
  int32_t totals[4] = {0, 0, 0, 0};
  int32_t differences[4] = {0, 0, 0, 0};
  string_t equipment[3];  // the worn items of types 7, 8 and 9
};
}  // namespace velkor::data

namespace velkor::camp {

class io_t {
 public:
  enum result_id : int32_t {
    refused = -1,
    kept = 1,         // done; the record stays in its list
    done = 2,
    removed = 4,      // done and the record left its list; as a check: index outside the list
    scheduled = 6,    // a battle action the controller will play
    not_equipment = 7,
    worn_cursed = 9,
  };
  struct tile_t {
    int32_t words[6] = {0, 0, 0, 0, 0, 0};
  };
  using count_result_t = std::pair<int32_t, int32_t>;  // (result_id, count)
  using skill_list_t = std::vector<info::skill_ref_t>;
  using unit_list_t = std::vector<std::shared_ptr<void>>;  // companion units, skill targets

  virtual ~io_t() = default;
  virtual bool in_battle() = 0;
  virtual tile_t get_player_tile() = 0;
  virtual bool is_input_free() = 0;
  virtual bool player_has_condition_37() { return false; }
  virtual bool get_battle_global_flag() { return false; }
  virtual bool is_menu_allowed() { return true; }
  virtual int32_t get_floor_number() { return 0; }
  virtual core::has_3d_t* get_has_3d() = 0;
  virtual void* get_battle_view() { return nullptr; }
  virtual std::shared_ptr<void const> squeeze_youkai() { return {}; }
  virtual float get_config_real_81() { return 1.0f; }
  virtual int32_t get_player_race() = 0;
  virtual std::pair<double, double> get_player_hp() = 0;
  virtual std::pair<int32_t, int32_t> get_player_gauge14() = 0;
  virtual data::level_info_t get_player_level_info() = 0;
  virtual data::status_values_t get_player_base_status() = 0;
  virtual data::status_sheet_t get_status_sheet(int32_t race, const data::item_t* candidate, bool compare,
                                                int32_t colour) = 0;
  virtual data::status_sheet_t get_player_status_sheet(const data::item_t* candidate, bool compare,
                                                       int32_t colour) = 0;
  virtual data::status_sheet_t get_player_status_sheet_ex(const data::item_t* candidate, bool compare,
                                                          int32_t colour) {
    return get_player_status_sheet(candidate, compare, colour);
  }
  virtual data::status_sheet_t get_player_status_sheet_default() { return get_player_status_sheet(nullptr, true, 0); }
  virtual unit_list_t get_valet_units() = 0;
  virtual int32_t count_valet_units() { return 0; }
  virtual std::vector<int32_t> get_valets() = 0;
  virtual bool is_valet_present(int32_t race) = 0;
  virtual bool invoke_menu_plugin(int32_t a, std::shared_ptr<void> argument, int32_t b) = 0;
  virtual void refresh_player() {}
  virtual skill_list_t get_player_skills() = 0;
  virtual skill_list_t get_player_devil_skills() = 0;
  virtual std::pair<int32_t, int32_t> get_player_position() = 0;
  virtual unit_list_t prepare_skill_use(const info::skillinf_t* skill) = 0;
  virtual unit_list_t prepare_skill_use_ex(const info::skillinf_t* skill, int32_t extra) = 0;
  virtual string_t get_display_name(int32_t id, int32_t unused) = 0;
  virtual bool find_usable_skill(const info::skillinf_t* skill) = 0;
  virtual int32_t use_skill(int32_t a, int32_t b) = 0;
  virtual string_t get_deviltry_text(int32_t id) = 0;
  virtual bool can_use_skill(const info::skillinf_t* skill) = 0;
  virtual int32_t use_skill_level(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t use_bag_item(int32_t a, int32_t index, int32_t target) = 0;
  virtual int32_t use_skill_or_attack(int32_t a, const info::skillinf_t* skill) = 0;
  virtual void identify_item(data::item_t* item) = 0;
  virtual bool can_put_item(const data::item_t* item) = 0;
  virtual int32_t put_item(const data::item_t* item) = 0;
  virtual bool is_item_movable(data::item_list_t* list, int32_t index) = 0;
  virtual count_result_t take_items(data::item_list_t* list, int32_t index, int32_t count) = 0;
  virtual bool config_item_op_a(data::item_list_t* list, int32_t index, int32_t direction) = 0;
  virtual count_result_t config_item_op_b(data::item_list_t* list, int32_t index, int32_t delta) = 0;
  virtual bool can_move_item(data::item_list_t* target, data::item_list_t* source, int32_t index) = 0;
  virtual bool move_items(data::item_list_t* target, data::item_list_t* source, int32_t index, bool whole) = 0;
  virtual bool has_player_unit() = 0;
  virtual bool can_call_valet(int32_t race) = 0;
  virtual std::pair<int32_t, int32_t> get_floor_summary() = 0;
  virtual bool use_item_a(int32_t a, int32_t b) = 0;
  virtual bool use_item_b(int32_t a, int32_t b) = 0;
  virtual bool can_use_item(int32_t index) = 0;
  virtual int32_t get_item_use_state(int32_t index) { return can_use_item(index) ? 1 : 0; }
  virtual bool drop_item(int32_t a, int32_t b) = 0;
  virtual bool equip_check(int32_t index, bool accept_cursed) = 0;
  virtual bool equip_check_alias(int32_t index, bool accept_cursed) { return equip_check(index, accept_cursed); }
  virtual bool can_unequip(int32_t index, bool accept_cursed) = 0;
  virtual bool use_equipment_item(int32_t index) = 0;
  virtual int32_t consume_item(int32_t index, int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t throw_item(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t use_item_on(int32_t index, int32_t b, int32_t target) = 0;
  virtual int32_t equip_item(int32_t index, int32_t b) = 0;
  virtual int32_t unequip_item(int32_t index) = 0;
  virtual int32_t unequip_item_in_battle(int32_t a, int32_t b) = 0;
  virtual bool apply_item_skill(const void* p) = 0;
  virtual bool apply_item_effect(const void* p) = 0;
  virtual bool equip_in_battle(const void* p) = 0;
  virtual bool can_put_in_battle(const void* p) = 0;
  virtual bool has_usable_item(int32_t index) = 0;
  virtual bool classify_item(const void* p) = 0;
  virtual bool has_player_item(const void* p) = 0;
  virtual int32_t use_item_skill(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  virtual int32_t use_skill_by_id(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
  virtual int32_t use_item_skill_on(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t use_item_ex(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t test_item_use(int32_t a, int32_t b) = 0;
  virtual int32_t give_item(int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t schedule_item_action(const void* action) = 0;
  virtual void post_message(const void* p, const void* q) = 0;
  virtual void show_log_lines(const std::vector<string_t>& lines) = 0;
  virtual int32_t post_command(int32_t command, int32_t b) = 0;
};

}  // namespace velkor::camp

namespace velkor::data {

class io_t : public camp::io_t {
 public:
  virtual status_values_t get_base_status(int32_t race) = 0;
  virtual status_values_t apply_status_bonus(int32_t race, const status_values_t& base) = 0;
  virtual status_values_t apply_player_status_bonus(const status_values_t& base) = 0;
  virtual bool player_has_condition_107() = 0;

  // The bodies both implementations share.
  int32_t get_player_race() override;
  level_info_t get_player_level_info() override;
  status_sheet_t get_status_sheet(int32_t race, const item_t* candidate, bool compare, int32_t colour) override;
  status_sheet_t get_player_status_sheet(const item_t* candidate, bool compare, int32_t colour) override;
  bool can_put_item(const item_t* item) override;
  int32_t put_item(const item_t* item) override;
  bool is_item_movable(item_list_t* list, int32_t index) override;
  count_result_t take_items(item_list_t* list, int32_t index, int32_t count) override;
  bool config_item_op_a(item_list_t* list, int32_t index, int32_t direction) override;
  count_result_t config_item_op_b(item_list_t* list, int32_t index, int32_t delta) override;
  bool can_move_item(item_list_t* target, item_list_t* source, int32_t index) override;
  bool move_items(item_list_t* target, item_list_t* source, int32_t index, bool whole) override;
  bool equip_check(int32_t index, bool accept_cursed) override;
  bool can_unequip(int32_t index, bool accept_cursed) override;
};

}  // namespace velkor::data
