#pragma once
// Enemies: computer units that keep all their state in the unit, saved as the "npc" bytes.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "battle/unit/object.h"
#include "data/items/item_prices.h"
#include "data/items/item_record.h"

namespace velkor::battle::unit {

struct npc_status_t {
  info::level_record_t level;
  std::int32_t stored_level = 1;
  double hp;
  data::condition_map_t conditions;
  std::deque<data::item_t> carried;
  std::int32_t money = 0;
  bool money_set = false;
  std::int32_t form_id = 0;

  npc_status_t();
};

// The eleven-element "npc" array; reading never fails: what is missing keeps its default.
std::vector<std::uint8_t> encode_npc_status(const npc_status_t& status);
// The same bytes into `out`, which keeps its room: the suspend save writes an enemy's every turn.
void encode_npc_status_into(const npc_status_t& status, std::vector<std::uint8_t>& out);
void decode_npc_status(npc_status_t& status, const std::vector<std::uint8_t>& bytes);

// An effect that hands out money: its kind (62) and its count rule.
struct money_effect_t {
  std::int32_t kind = 0;
  data::count_rule_t rule;
};

struct enemy_args_t : object_args_t {
  bool is_new = true;
  // The caller's extra value; the enemy does not read it.
  std::int32_t extra = 0;
  // 0x80000000 in a restored record.
  std::int32_t level = 1;
  std::vector<std::uint8_t> saved_bytes;
};

class enemy_unit_t : public npc_unit_t {
 public:
  explicit enemy_unit_t(const enemy_args_t& args);
  ~enemy_unit_t() override;

  void write_properties(tree_writer_t& properties) const override;
  bool is_active() const override;
  std::int32_t get_level() const override { return get_npc_status().level.level; }
  std::int32_t get_stored_level() const override { return get_npc_status().level.level; }
  std::int32_t get_peak_level() const override { return get_npc_status().level.highest; }
  std::int32_t get_level_cap() const override { return 32767; }
  info::level_result_t set_level(std::int32_t level) override;
  info::level_result_t add_exp(std::int32_t) override { return {}; }
  void normalize_exp(std::int32_t) override {}
  double get_raw_hp() const override { return get_npc_status().hp; }
  double get_max_hp() const override;
  double get_gauge_max_hp() const override;
  bool set_hp(double value, bool clamp, double max) override;
  bool add_hp(double value, bool clamp) override;
  bool is_in_danger() const override;
  vision_t get_vision() const override;
  status_t compute_equipment_bonus(const status_t&) const override { return {}; }
  void apply_equipment_bonus(status_t&, const status_t&) const override {}
  bool set_info(const info::unitinf_t* info, std::int32_t form, bool inactive, std::int32_t reserved) override;
  bool is_flagged() const override;
  bool has_condition_19() const override;
  // With the reseed flag: the seed and then each generator of the controller move on by their
  // own clock-based count, so enemies made close together do not draw alike.
  void reseed() override;
  bool is_flagged_b() const override { return is_flagged(); }
  bool is_flagged_active() const override;
  bool has_condition_19_b() const override { return has_condition_19(); }
  data::shared_passive_table_t get_passive_table() const override;
  const data::passive_table_t* held_passive_table() const override;
  data::condition_map_t* get_conditions_mut() override;
  const data::condition_map_t* get_conditions() const override { return &get_npc_status().conditions; }
  void reset_caches() override;
  // An enemy watches for the player only; it hides with the value 0.0.
  std::int32_t check_awareness(bool force) override;

  void carry(const data::item_t& item);
  bool any_carried(const std::function<bool(const data::item_t&)>& predicate) const;
  bool any_carried_mut(const std::function<bool(data::item_t&)>& predicate);
  data::item_t take_carried(const std::function<bool(const data::item_t&)>& predicate);
  void clear_carried();
  std::int32_t get_money(const money_effect_t* effect) const;
  std::int32_t add_money(std::int32_t amount);
  std::int32_t take_money(const money_effect_t* effect, std::int32_t amount);

  // The record, read from the saved bytes on first use.
  npc_status_t& get_npc_status() const { return decoded_ ? status_ : decode_status(); }
  // The record for a change: the saved bytes no longer match it.
  npc_status_t& status_for_write();
  bool blob_valid() const { return blob_valid_; }

 private:
  npc_status_t& decode_status() const;

  mutable npc_status_t status_;
  mutable bool decoded_ = false;
  mutable std::vector<std::uint8_t> blob_;
  mutable bool blob_valid_ = false;
  mutable data::shared_passive_table_t passive_cache_;
  mutable std::int32_t vision_cache_ = 0;
};

}  // namespace velkor::battle::unit
