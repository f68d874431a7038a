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

  // The camp system that owns the interface; the 3D holder is made on its core.
  void set_core(system_t* core) { core_ = core; }
  system_t* core() const { return core_; }
  holder3d_t* holder3d() const { return holder3d_.get(); }

  bool in_battle() override { return false; }
  tile_t get_player_tile() override { return {}; }
  bool is_input_free() override { return true; }
  core::has_3d_t* get_has_3d() override;
  float get_config_real_81() override;
  std::pair<double, double> get_player_hp() override;
  std::pair<int32_t, int32_t> get_player_gauge14() override;
  data::status_values_t get_player_base_status() override;
  std::vector<int32_t> get_valet_units() override { return {}; }
  std::vector<data::valet_entry_t> get_valets() override { return {}; }
  bool is_valet_present(int32_t) override { return false; }
  bool show_caption(const string_t& text, std::shared_ptr<void> key, bool replace) override;
  skill_list_t get_player_skills() override;
  skill_list_t get_player_devil_skills() override { return {}; }
  skill_preview_t prepare_skill_use(const info::skillinf_t*) override { return {}; }
  skill_preview_t prepare_skill_use_ex(const info::skillinf_t*, const info::skillinf_t*) override {
    return {};
  }
  string_t get_display_name(int32_t id, const info::skillinf_t*) override;
  int32_t use_skill(const info::skillinf_t*, frame_t) override { return refused; }
  string_t get_deviltry_text(const info::skillinf_t*) override { return {}; }
  int32_t use_skill_level(const info::skillinf_t*, int32_t, frame_t) override { return refused; }
  int32_t use_bag_item(const info::skillinf_t*, int32_t, frame_t) override { return refused; }
  int32_t use_skill_or_attack(const info::skillinf_t*, frame_t) override { return refused; }
  void identify_item(data::item_t*) override {}
  bool can_use_item(int32_t index) override;
  int32_t consume_item(int32_t index, frame_t frame, data::item_t* item_a, data::item_t* item_b) override;
  int32_t equip_item(int32_t index, frame_t frame) override;
  int32_t unequip_item(int32_t index) override;
  bool has_usable_item(int32_t) override { return false; }

  data::status_values_t get_base_status(int32_t race) override;
  data::status_values_t apply_status_bonus(int32_t race, const data::status_values_t& base) override;
  data::status_values_t apply_player_status_bonus(const data::status_values_t& base) override;
  bool player_has_condition_107() override { return true; }

 private:
  system_t* core_;  // the camp system; null until it exists
  std::shared_ptr<holder3d_t> holder3d_;
};

}  // namespace velkor::camp

namespace velkor::camp {

// Makes `make_io` fall back to a camp interface of its own, without a camp system.
void install_camp_io();

}  // namespace velkor::camp
