#pragma once
// The game-data interface while a battle runs: the camp's menus read the player, the floor and
// the view from the running battle, and their item and skill operations become battle actions.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid.h"
#include "data/game_data_io.h"

namespace velkor::battle {

class system_t;
class main_t;
namespace unit {
class unit_t;
class player_unit_t;
class litem_t;
class ltrap_t;
}  // namespace unit
namespace logic {
class use_context_t;
}

class io_t : public data::io_t {
 public:
  struct caption_entry {
    string_t text;
    std::weak_ptr<void> owner;
  };

  // Empty unless a battle runs and its top node lives; raises the event serial.
  static std::shared_ptr<io_t> create();

  io_t(system_t* system, std::weak_ptr<main_t> main);
  ~io_t() override;

  bool in_battle() override { return true; }
  tile_t get_player_tile() override;
  bool is_input_free() override;
  bool player_has_condition_37() override;
  bool get_battle_global_flag() override;
  bool is_menu_allowed() override;
  int32_t get_floor_number() override;
  core::has_3d_t* get_has_3d() override;
  void* get_battle_view() override;
  float get_config_real_81() override { return 1.0f; }
  std::pair<double, double> get_player_hp() override;
  std::pair<int32_t, int32_t> get_player_gauge14() override;
  data::status_values_t get_player_base_status() override;
  std::vector<int32_t> get_valet_units() override;
  int32_t count_valet_units() override;
  std::vector<data::valet_entry_t> get_valets() override;
  bool is_valet_present(int32_t race) override;
  // The battle view while a menu is open (view_hooks.cpp).
  std::shared_ptr<void const> squeeze_youkai() override;
  bool show_caption(const string_t& text, std::shared_ptr<void> owner, bool reset) override;
  std::shared_ptr<void> mark_player_cell() override;
  void post_message(const string_t& text, int32_t options) override;
  void show_log_lines(const string_t& text) override;
  int32_t open_manual(frame_t frame, int32_t ignored) override;
  skill_list_t get_player_skills() override;
  skill_list_t get_player_devil_skills() override;
  skill_preview_t prepare_skill_use(const info::skillinf_t* skill) override;
  skill_preview_t prepare_skill_use_ex(const info::skillinf_t* skill,
                                       const info::skillinf_t* item_skill) override;
  string_t get_display_name(int32_t id, const info::skillinf_t* skill) override;
  bool find_usable_skill(const info::skillinf_t* skill) override;
  bool can_use_skill(const info::skillinf_t* skill) override;
  int32_t use_skill(const info::skillinf_t* skill, frame_t frame) override;
  string_t get_deviltry_text(const info::skillinf_t* skill) override;
  int32_t use_skill_level(const info::skillinf_t* skill, int32_t extra, frame_t frame) override;
  int32_t use_bag_item(const info::skillinf_t* skill, int32_t index, frame_t frame) override;
  int32_t use_skill_or_attack(const info::skillinf_t* skill, frame_t frame) override;
  void identify_item(data::item_t* item) override;
  bool has_player_unit() override;
  bool can_call_valet(int32_t race) override;
  std::shared_ptr<void> register_blocker_cells() override;
  void refresh_player() override;

  // Items and floor objects (item_operations.cpp, item_throws.cpp).
  bool throw_avoids_player_side(int32_t index, int32_t mode) override;
  bool throw_reaches_target_side(int32_t index, int32_t mode) override;
  bool can_use_item(int32_t index) override;
  int32_t get_item_use_state(int32_t index) override;
  bool can_throw_item(int32_t index, bool strict) override;
  bool can_put_item_down(int32_t index) override;
  int32_t consume_item(int32_t index, frame_t frame, data::item_t* item_a, data::item_t* item_b) override;
  int32_t throw_item(int32_t index, frame_t frame, int32_t mode) override;
  int32_t use_item_on(int32_t index, int32_t extra, frame_t frame) override;
  int32_t equip_item(int32_t index, frame_t frame) override;
  int32_t unequip_item(int32_t index) override;
  int32_t put_item_down(int32_t index, bool* out) override;
  bool can_use_floor_item(const data::item_t& item) override;
  bool can_throw_floor_item(const data::item_t& item) override;
  bool can_equip_floor_item(const data::item_t& item) override;
  bool can_pick_up_item(const data::item_t& item) override;
  bool has_usable_item(int32_t index) override;
  bool can_swap_item(const data::item_t& item) override;
  bool has_trap_underfoot(const info::unitinf_t* trap) override;
  int32_t use_floor_item(const data::item_t& item, frame_t frame, data::item_t* item_a,
                         data::item_t* item_b) override;
  int32_t throw_floor_item(const data::item_t& item, int32_t ignored, frame_t frame, int32_t mode) override;
  // The weapon flick (item_throws.cpp): whether the worn item at the bag index may be knocked
  // away, and the throw of the bag item at the index prepared as a use (null when it may not be
  // thrown); the target cell picks the throw mode as in `throw_item`.
  bool can_flick_item(int32_t index);
  std::unique_ptr<logic::use_context_t> prepare_throw_use(int32_t index, int32_t target_cell);
  int32_t use_floor_item_on(const data::item_t& item, int32_t extra, frame_t frame) override;
  int32_t equip_floor_item(const data::item_t& item, int32_t ignored, frame_t frame) override;
  int32_t pick_up_item(const data::item_t& item, bool* out) override;
  int32_t swap_item(const data::item_t& item, bool* out, int32_t index) override;
  int32_t activate_trap(const info::unitinf_t* trap) override;

  data::status_values_t get_base_status(int32_t race) override;
  data::status_values_t apply_status_bonus(int32_t race, const data::status_values_t& base) override;
  data::status_values_t apply_player_status_bonus(const data::status_values_t& base) override;
  bool player_has_condition_107() override;

  system_t* system;
  // Weak: a menu that outlives the battle's top node gets refusals, not a dangling node.
  std::weak_ptr<main_t> main;
  std::weak_ptr<const void> radar_guard;
  std::vector<caption_entry> captions;

 protected:
  std::shared_ptr<unit::player_unit_t> player() const;

 private:
  struct taken_t {
    int32_t result = refused;
    int32_t equip_code = 0;
    int32_t bag_index = -1;
    grid_point_t point{0, 0};
  };
  std::shared_ptr<unit::litem_t> find_floor_item_underfoot(const data::item_t& item);
  std::shared_ptr<unit::ltrap_t> find_trap_underfoot(const info::unitinf_t* info);
  // Through the pick-up of the turn phases; `equip` equips the new bag record at once.
  taken_t take_floor_item(const data::item_t& item, bool equip, bool quiet);
  int32_t submit_item_use(const data::item_t& item, logic::use_context_t& use, data::item_t* item_a,
                          data::item_t* item_b);
  int32_t run_item_use(logic::use_context_t& use);
  std::shared_ptr<unit::litem_t> prepare_throw(int32_t index, int32_t mode);
  int32_t finish_equip(int32_t code, int32_t item_id);
  int32_t passive_message_id();
  void push_passive_message(int32_t before);
  void reveal_bag_kinds();
  void mark_known(int32_t item_id);
};

// The standard attack and standing still as the player's turn (the wait names the bag item it
// was spent on, -1 for none).
void submit_attack(main_t& main, const std::shared_ptr<unit::unit_t>& player, bool dash);
void submit_wait(main_t& main, const std::shared_ptr<unit::unit_t>& player, bool dash, int32_t bag_index);

// Makes velkor::data::make_io hand out the battle's interface while a battle runs.
void install_battle_io();

}  // namespace velkor::battle
