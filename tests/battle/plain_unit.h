/*
 * Provides a unit whose answers come straight from public fields, so a value written by a test is
 * what the next getter call returns. Experience and equipment calls change nothing, which keeps
 * those fields under the test's control. Passives are the exception: they come from the loaded
 * info records through AddPassivesOf.
 */
#pragma once
// A computer-controlled unit whose level, HP, passive table and conditions a test or a benchmark
// sets, without the game data behind a real one.
#include <cstdint>
#include <memory>

#include "battle/unit/object.h"
#include "vlib/records/info_lookups.h"

namespace battle_test {

class TestUnit : public velkor::battle::unit::npc_unit_t {
 public:
  using npc_unit_t::npc_unit_t;

  std::int32_t get_level() const override { return level; }
  std::int32_t get_stored_level() const override { return level; }
  std::int32_t get_peak_level() const override { return level; }
  std::int32_t get_level_cap() const override { return 100; }
  // Stores the value unchecked: the cap of 100 is only reported, so 150 stays 150.
  velkor::info::level_result_t set_level(std::int32_t value) override {
    level = value;
    return {};
  }
  velkor::info::level_result_t add_exp(std::int32_t) override { return {}; }
  void normalize_exp(std::int32_t) override {}
  double get_raw_hp() const override { return raw_hp; }
  bool set_hp(double value, bool, double) override {
    raw_hp = value;
    return true;
  }
  // Nothing is clamped: adding -60 to the initial 50 leaves -10 and still reports success.
  bool add_hp(double value, bool) override {
    raw_hp += value;
    return true;
  }
  velkor::battle::unit::vision_t get_vision() const override { return vision; }
  velkor::battle::unit::status_t compute_equipment_bonus(const velkor::battle::unit::status_t&) const override {
    return {};
  }
  void apply_equipment_bonus(velkor::battle::unit::status_t&, const velkor::battle::unit::status_t&) const override {}
  velkor::data::shared_passive_table_t get_passive_table() const override { return table; }
  velkor::data::condition_map_t* get_conditions_mut() override { return &conditions; }
  const velkor::data::condition_map_t* get_conditions() const override { return &conditions; }
  std::int32_t check_awareness(bool) override { return 0; }

  // Adds the records of the passive table of an owner id to this unit's table.
  void AddPassivesOf(std::int32_t owner_id);

  std::int32_t level = 1;
  velkor::battle::unit::vision_t vision{};
  double raw_hp = 50.0;
  velkor::data::shared_passive_table_t table = std::make_shared<velkor::data::passive_table_t>();
  velkor::data::condition_map_t conditions;
};

// Each passive keeps a pointer to its info record, so the records must stay loaded while the table
// is in use. An owner without records adds nothing, and repeated calls add to what is there.
inline void TestUnit::AddPassivesOf(std::int32_t owner_id) {
  for (const velkor::info::passiveinf_t& record : velkor::info::equal_range_passiveinf(owner_id))
    table->append(velkor::data::passive_kind(record.kind), {velkor::data::passive_t{owner_id, 0, &record}, 1u});
}

}  // namespace battle_test
