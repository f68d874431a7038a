#pragma once
// The player's battle unit: its level, gauges, conditions and equipment passives live in the
// game data's player records, so a new unit takes up where the old one left off.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/unit/valet.h"

namespace velkor::battle::unit {

struct player_gauges_t {
  double hp = 0.0;
  std::int32_t mp = 0;
  std::int32_t tp = 0;
  float dp = 0.0f;
};

class player_unit_t : public unit_t, public has_unit_chain_t {
 public:
  explicit player_unit_t(const object_args_t& args);
  ~player_unit_t() override;

  // The player's actor update belongs to the turn logic; until it lands it does nothing.
  // The player's sight value goes to its actor before the shared marker.
  void update_actor() override;
  std::int32_t get_level() const override;
  std::int32_t get_stored_level() const override { return get_level(); }
  std::int32_t get_peak_level() const override;
  std::int32_t get_level_cap() const override;
  info::level_result_t set_level(std::int32_t) override { return {}; }
  info::level_result_t add_exp(std::int32_t amount) override;
  void normalize_exp(std::int32_t mode) override;
  std::int32_t get_display_race() const override;
  double get_raw_hp() const override;
  bool set_hp(double value, bool clamp, double max) override;
  bool add_hp(double value, bool clamp) override;
  void get_attack_profile(attack_profile_t& profile, std::int32_t& command) const override;
  bool has_custom_attack() const override;
  vision_t get_vision() const override;
  status_t get_passive_status_bonus(const status_t& base) const override;
  status_t compute_equipment_bonus(const status_t& status) const override;
  void apply_equipment_bonus(status_t& status, const status_t& base) const override;
  bool set_info(const info::unitinf_t* info, std::int32_t form, bool inactive, std::int32_t reserved) override;
  data::shared_passive_table_t get_passive_table() const override;
  data::condition_map_t* get_conditions_mut() override;
  void collect_passive32(std::vector<std::int32_t>& out) const override;
  const data::condition_map_t* get_conditions() const override;
  void reset_caches() override;

  std::shared_ptr<unit_t> chain_prev(bool, bool) const override { return nullptr; }
  std::shared_ptr<unit_t> chain_next(bool alive) const override { return player_chain_next(*this, alive); }
  unit_chain_t get_chain() const override { return get_chain_of(*this); }

  void store_hp(double value);
  info::level_result_t change_level(std::int32_t level);
  std::int32_t get_passive16_mask() const;

  std::set<std::int32_t> values;
  bool devil_scan_busy = false;
  std::vector<const info::deviltryinf_t*> devil_scan;

 private:
  struct equipment_bonus_cache_t {
    std::int32_t stamp;
    status_t status;
    status_t bonus;
  };
  std::int32_t special_attack() const;

  mutable std::unique_ptr<equipment_bonus_cache_t> equipment_bonus_cache_;
};

std::int32_t get_player_raw_mp();
std::int32_t get_player_raw_tp();
float get_player_raw_dp();
void set_player_mp(std::int32_t value);
void set_player_tp(std::int32_t value);
void set_player_dp(float value);
std::int32_t get_player_max_mp();
std::int32_t get_player_max_tp();
float get_player_max_dp();
std::int32_t get_player_mp();
std::int32_t get_player_tp();
float get_player_dp();
std::int32_t cap_by_player_mp(std::int32_t value);
std::int32_t cap_by_player_tp(std::int32_t value);
float cap_by_player_dp(float value);
player_gauges_t get_player_gauge_max(const player_unit_t& player);
player_gauges_t clamp_player_gauges(const player_unit_t& player, const player_gauges_t& maxima);

// The key by which the bag's equipment names its wearer: the id of the unit's information record
// (not the race at its offset 4, which a form's record may give apart).
std::int32_t wearer_key(const unit_t& unit);
// The ids of the items the wearer wears in slots 0, 1 and 2 (item kinds 7, 8, 9), 0 where none.
void worn_item_ids(std::int32_t wearer, std::int32_t ids[3]);

}  // namespace velkor::battle::unit
