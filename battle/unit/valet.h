#pragma once
// Companions: computer-controlled units whose level, HP and conditions live in the game data
// under the companion id, and the chain of the player and the companions that follow it.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/unit/object.h"

namespace velkor::battle::unit {

struct unit_chain_t {
  std::vector<std::shared_ptr<unit_t>> units;
  std::int32_t index = -1;
};

class has_unit_chain_t {
 public:
  virtual ~has_unit_chain_t() = default;
  virtual std::shared_ptr<unit_t> chain_prev(bool leader_alive, bool alive) const = 0;
  virtual std::shared_ptr<unit_t> chain_next(bool alive) const = 0;
  virtual unit_chain_t get_chain() const = 0;
};

struct valet_args_t : object_args_t {
  std::uint32_t order = 0;
  bool late = false;
  std::int32_t stored_value = 0;
};

class valet_unit_t : public npc_unit_t, public has_unit_chain_t {
 public:
  explicit valet_unit_t(const valet_args_t& args);
  ~valet_unit_t() override;

  void write_properties(tree_writer_t& properties) const override;
  void update_actor() override;
  std::int32_t get_level() const override { return get_data()->level; }
  std::int32_t get_stored_level() const override { return get_data()->level; }
  std::int32_t get_peak_level() const override { return get_data()->highest; }
  std::int32_t get_level_cap() const override;
  info::level_result_t set_level(std::int32_t level) override;
  info::level_result_t add_exp(std::int32_t amount) override;
  void normalize_exp(std::int32_t mode) override;
  double get_raw_hp() const override;
  bool set_hp(double value, bool clamp, double max) override;
  bool add_hp(double value, bool clamp) override;
  vision_t get_vision() const override;
  status_t compute_equipment_bonus(const status_t& status) const override;
  void apply_equipment_bonus(status_t& status, const status_t& base) const override;
  bool set_info(const info::unitinf_t* info, std::int32_t form, bool inactive, std::int32_t reserved) override;
  data::shared_passive_table_t get_passive_table() const override;
  const data::passive_table_t* held_passive_table() const override;
  data::condition_map_t* get_conditions_mut() override;
  const data::condition_map_t* get_conditions() const override;
  void reset_caches() override;
  std::int32_t get_peak_level_b() const override { return get_data()->highest; }
  std::int32_t get_bond() const override;
  // A companion watches for the unit it last noticed, then for any living unit outside the
  // player's side and the enemy side that is not a special unit.
  std::int32_t check_awareness(bool force) override;
  double get_hide_value() const override;

  std::shared_ptr<unit_t> chain_prev(bool leader_alive, bool alive) const override;
  std::shared_ptr<unit_t> chain_next(bool alive) const override;
  unit_chain_t get_chain() const override;

  // The companion record's level state, or a process-wide default when there is none.
  const info::level_record_t* get_data() const;
  void store_valet_hp(double value);
  void sync_party_record();
  static void set_tp(std::int32_t value);

  std::int32_t valet_id;
  std::int32_t stored_value;
  valet_order_key order_key;
  bool record_allowed;
  bool joined = false;
  bool dead_on_join = false;
  mutable data::shared_passive_table_t passive_cache;
  mutable std::int32_t vision_cache = 0;
  // The unit that last made the companion hide.
  std::weak_ptr<unit_t> noticed_enemy;
};

// The chain around any unit of it: the player or a companion; {empty, -1} for others.
unit_chain_t get_chain_of(const unit_t& unit);
// The player's chain slots: nothing ahead, the first companion behind.
std::shared_ptr<unit_t> player_chain_next(const unit_t& player, bool alive);

}  // namespace velkor::battle::unit
