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

#include "battle_records/mastered_skills.h"
#include "data/items/item_record.h"
#include "data/party/status_growth.h"
#include "vlib/text/basic_string.h"

namespace velkor::core {
class has_3d_t;
}
namespace velkor::info {
struct skillinf_t;
struct unitinf_t;
}  // namespace velkor::info
namespace velkor::inputter {
struct state_t;
}
namespace velkor::data {
class item_list_t;

// One companion of the companion table as the battle lists it.
struct valet_entry_t {
  int32_t race = 0;
  int32_t stored_value = 0;
  int32_t reserved[3] = {0, 0, 0};
  int32_t race_again = 0;
  bool on_floor = false;
};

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
    kept = 1,  // done; the record stays in its list
    done = 2,
    removed = 4,    // done and the record left its list; as a check: index outside the list
    swapped = 5,    // a bag item and a floor item changed places
    scheduled = 6,  // a battle action the controller will play
    not_equipment = 7,
    worn_cursed = 9,
  };
  // What lies on the player's cell: copies of the items and the records of the visible objects.
  struct tile_t {
    std::vector<data::item_t> items;
    std::vector<const info::unitinf_t*> objects;
  };
  // A skill preview: the floor marks (and arrow) live while `plan` is held; `below` says they
  // reach rows below the player.
  struct skill_preview_t {
    std::shared_ptr<void> plan;
    bool below = false;
  };
  // The input frame in which a menu chose the operation; the battle continues its step with it.
  using frame_t = const inputter::state_t*;
  using count_result_t = std::pair<int32_t, int32_t>;  // (result_id, count)
  using skill_list_t = std::vector<info::skill_ref_t>;
  using unit_list_t = std::vector<std::shared_ptr<void>>;  // companion units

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
  virtual std::vector<int32_t> get_valet_units() = 0;  // the races of the companions on the floor
  virtual int32_t count_valet_units() { return 0; }
  virtual std::vector<data::valet_entry_t> get_valets() = 0;
  virtual bool is_valet_present(int32_t race) = 0;
  // Shows a caption text while the key lives; replace drops the captions shown before. Battle: the
  // caption stack of the menus. Camp: the caption panel.
  virtual bool show_caption(const string_t& text, std::shared_ptr<void> key, bool replace) = 0;
  virtual void refresh_player() {}
  virtual skill_list_t get_player_skills() = 0;
  virtual skill_list_t get_player_devil_skills() = 0;
  virtual std::shared_ptr<void> mark_player_cell() { return {}; }
  virtual skill_preview_t prepare_skill_use(const info::skillinf_t* skill) = 0;
  virtual skill_preview_t prepare_skill_use_ex(const info::skillinf_t* skill,
                                               const info::skillinf_t* item_skill) = 0;
  virtual string_t get_display_name(int32_t id, const info::skillinf_t* skill) = 0;
  virtual bool find_usable_skill(const info::skillinf_t* /*skill*/) { return false; }
  virtual int32_t use_skill(const info::skillinf_t* skill, frame_t frame) = 0;
  virtual string_t get_deviltry_text(const info::skillinf_t* skill) = 0;
  virtual bool can_use_skill(const info::skillinf_t* /*skill*/) { return false; }
  virtual int32_t use_skill_level(const info::skillinf_t* skill, int32_t extra, frame_t frame) = 0;
  virtual int32_t use_bag_item(const info::skillinf_t* skill, int32_t index, frame_t frame) = 0;
  virtual int32_t use_skill_or_attack(const info::skillinf_t* skill, frame_t frame) = 0;
  virtual void identify_item(data::item_t* item) = 0;
  virtual bool can_put_item(const data::item_t* item) = 0;
  virtual int32_t put_item(const data::item_t* item) = 0;
  virtual bool is_item_movable(data::item_list_t* list, int32_t index) = 0;
  virtual count_result_t take_items(data::item_list_t* list, int32_t index, int32_t count) = 0;
  virtual bool config_item_op_a(data::item_list_t* list, int32_t index, int32_t direction) = 0;
  virtual count_result_t config_item_op_b(data::item_list_t* list, int32_t index, int32_t delta) = 0;
  virtual bool can_move_item(data::item_list_t* target, data::item_list_t* source, int32_t index) = 0;
  virtual bool move_items(data::item_list_t* target, data::item_list_t* source, int32_t index, bool whole) = 0;
  virtual bool has_player_unit() { return false; }
  virtual bool can_call_valet(int32_t /*race*/) { return false; }
  virtual std::shared_ptr<void> register_blocker_cells() { return {}; }
  virtual bool throw_avoids_player_side(int32_t /*index*/, int32_t /*mode*/) { return false; }
  virtual bool throw_reaches_target_side(int32_t /*index*/, int32_t /*mode*/) { return false; }
  virtual bool can_use_item(int32_t index) = 0;
  virtual int32_t get_item_use_state(int32_t index) { return can_use_item(index) ? 1 : 0; }
  virtual bool can_throw_item(int32_t /*index*/, bool /*strict*/) { return false; }
  virtual bool equip_check(int32_t index, bool accept_cursed) = 0;
  virtual bool equip_check_alias(int32_t index, bool accept_cursed) { return equip_check(index, accept_cursed); }
  virtual bool can_unequip(int32_t index, bool accept_cursed) = 0;
  // The checks and action behind the bag's battle-only commands: the throws and putting an item
  // down. keep_open is cleared when the action plays its own sound.
  virtual bool drop_item(int32_t index, bool strict) { return can_throw_item(index, strict); }
  virtual bool use_equipment_item(int32_t index) { return has_usable_item(index); }
  virtual int32_t unequip_item_in_battle(int32_t index, bool* keep_open) { return put_item_down(index, keep_open); }
  virtual bool can_put_item_down(int32_t /*index*/) { return false; }
  virtual int32_t consume_item(int32_t index, frame_t frame, data::item_t* item_a, data::item_t* item_b) = 0;
  virtual int32_t throw_item(int32_t /*index*/, frame_t /*frame*/, int32_t /*mode*/) { return refused; }
  virtual int32_t use_item_on(int32_t /*index*/, int32_t /*extra*/, frame_t /*frame*/) { return refused; }
  virtual int32_t equip_item(int32_t index, frame_t frame) = 0;
  virtual int32_t unequip_item(int32_t index) = 0;
  virtual int32_t put_item_down(int32_t /*index*/, bool* /*out*/) { return refused; }
  virtual bool can_use_floor_item(const data::item_t& /*item*/) { return false; }
  virtual bool can_throw_floor_item(const data::item_t& /*item*/) { return false; }
  virtual bool can_equip_floor_item(const data::item_t& /*item*/) { return false; }
  virtual bool can_pick_up_item(const data::item_t& /*item*/) { return false; }
  virtual bool has_usable_item(int32_t index) = 0;
  virtual bool can_swap_item(const data::item_t& /*item*/) { return false; }
  virtual bool has_trap_underfoot(const info::unitinf_t* /*trap*/) { return false; }
  virtual int32_t use_floor_item(const data::item_t&, frame_t, data::item_t*, data::item_t*) {
    return refused;
  }
  virtual int32_t throw_floor_item(const data::item_t&, int32_t /*ignored*/, frame_t, int32_t /*mode*/) {
    return refused;
  }
  virtual int32_t use_floor_item_on(const data::item_t&, int32_t /*extra*/, frame_t) { return refused; }
  virtual int32_t equip_floor_item(const data::item_t&, int32_t /*ignored*/, frame_t) { return refused; }
  virtual int32_t pick_up_item(const data::item_t& /*item*/, bool* /*out*/) { return refused; }
  virtual int32_t swap_item(const data::item_t& /*item*/, bool* /*out*/, int32_t /*index*/) {
    return refused;
  }
  virtual int32_t activate_trap(const info::unitinf_t* /*trap*/) { return refused; }
  virtual void post_message(const string_t& /*text*/, int32_t /*options*/) {}
  virtual void show_log_lines(const string_t& /*text*/) {}
  virtual int32_t open_manual(frame_t /*frame*/, int32_t /*ignored*/) { return refused; }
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
