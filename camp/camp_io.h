#pragma once
// The camp's side of the game-data interface: every operation works on the stored game data at
// once; the battle-only operations keep their "nothing here" answers.
#include <memory>

#include "data/game_data_io.h"

namespace velkor::camp {

class system_t;

class camp_io_t : public data::io_t {
 public:
  class holder3d_t;

  explicit camp_io_t(system_t* core = nullptr);
  ~camp_io_t() override;

  bool in_battle() override { return false; }
  tile_t get_player_tile() override { return {}; }
  bool is_input_free() override { return true; }
  core::has_3d_t* get_has_3d() override;
  float get_config_real_81() override;
  std::pair<double, double> get_player_hp() override;
  std::pair<int32_t, int32_t> get_player_gauge14() override;
  data::status_values_t get_player_base_status() override;
  unit_list_t get_valet_units() override { return {}; }
  std::vector<int32_t> get_valets() override { return {}; }
  bool is_valet_present(int32_t) override { return false; }
  bool invoke_menu_plugin(int32_t a, std::shared_ptr<void> argument, int32_t b) override;
  skill_list_t get_player_skills() override;
  skill_list_t get_player_devil_skills() override { return {}; }
  std::pair<int32_t, int32_t> get_player_position() override { return {0, 0}; }
  unit_list_t prepare_skill_use(const info::skillinf_t*) override { return {}; }
  unit_list_t prepare_skill_use_ex(const info::skillinf_t*, int32_t) override { return {}; }
  string_t get_display_name(int32_t id, int32_t unused) override;
  bool find_usable_skill(const info::skillinf_t*) override { return false; }
  int32_t use_skill(int32_t, int32_t) override { return refused; }
  string_t get_deviltry_text(int32_t) override { return {}; }
  bool can_use_skill(const info::skillinf_t*) override { return false; }
  int32_t use_skill_level(int32_t, int32_t, int32_t) override { return refused; }
  int32_t use_bag_item(int32_t, int32_t, int32_t) override { return refused; }
  int32_t use_skill_or_attack(int32_t, const info::skillinf_t*) override { return refused; }
  void identify_item(data::item_t*) override {}
  bool has_player_unit() override { return false; }
  bool can_call_valet(int32_t) override { return false; }
  std::pair<int32_t, int32_t> get_floor_summary() override { return {0, 0}; }
  bool use_item_a(int32_t, int32_t) override { return false; }
  bool use_item_b(int32_t, int32_t) override { return false; }
  bool can_use_item(int32_t index) override;
  bool drop_item(int32_t, int32_t) override { return false; }
  bool use_equipment_item(int32_t) override { return false; }
  int32_t consume_item(int32_t index, int32_t a, int32_t b, int32_t c) override;
  int32_t throw_item(int32_t, int32_t, int32_t) override { return refused; }
  int32_t use_item_on(int32_t, int32_t, int32_t) override { return refused; }
  int32_t equip_item(int32_t index, int32_t b) override;
  int32_t unequip_item(int32_t index) override;
  int32_t unequip_item_in_battle(int32_t, int32_t) override { return refused; }
  bool apply_item_skill(const void*) override { return false; }
  bool apply_item_effect(const void*) override { return false; }
  bool equip_in_battle(const void*) override { return false; }
  bool can_put_in_battle(const void*) override { return false; }
  bool has_usable_item(int32_t) override { return false; }
  bool classify_item(const void*) override { return false; }
  bool has_player_item(const void*) override { return false; }
  int32_t use_item_skill(int32_t, int32_t, int32_t, int32_t) override { return refused; }
  int32_t use_skill_by_id(int32_t, int32_t, int32_t, int32_t) override { return refused; }
  int32_t use_item_skill_on(int32_t, int32_t, int32_t) override { return refused; }
  int32_t use_item_ex(int32_t, int32_t, int32_t) override { return refused; }
  int32_t test_item_use(int32_t, int32_t) override { return refused; }
  int32_t give_item(int32_t, int32_t, int32_t) override { return refused; }
  int32_t schedule_item_action(const void*) override { return refused; }
  void post_message(const void*, const void*) override {}
  void show_log_lines(const std::vector<string_t>&) override {}
  int32_t post_command(int32_t, int32_t) override { return refused; }

  data::status_values_t get_base_status(int32_t race) override;
  data::status_values_t apply_status_bonus(int32_t race, const data::status_values_t& base) override;
  data::status_values_t apply_player_status_bonus(const data::status_values_t& base) override;
  bool player_has_condition_107() override { return true; }

 private:
  system_t* core_;  // the camp system; null until it exists
  std::shared_ptr<holder3d_t> holder3d_;
};

}  // namespace velkor::camp
