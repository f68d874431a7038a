#pragma once
// The per-unit record of one skill or item use (the user and every target): what every action
// of the use reads and writes. Status and parameters are taken once per use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/context/rules_pool.h"
#include "battle/stratum/grid.h"
#include "battle/unit/object.h"

namespace velkor::battle::act {
class action_t;
struct subject_t;
}  // namespace velkor::battle::act

namespace velkor::battle::logic {

// The walk a use plans for its user, carried out after the actions; the walking actions define
// it.
struct walk_plan_t;

// What a hit leaves on its victim for the removal and multiplication sequences to carry out
// after the actions. The victim turning into one unit of another kind (passive 81) is the
// entry's `transformation_record`, read by the split sequence.
// Passive 49: the victim changes into the listed units, with the share of its HP it kept
// (`share`) and the passive whose second value numbers the change's sound.
struct split_record_t {
  std::vector<const info::unitinf_t*> units;
  double share = 0.0;
  const info::passiveinf_t* passive = nullptr;
};
// Passive 48: the victim multiplies into the listed units.
struct reinforcement_record_t {
  std::vector<const info::unitinf_t*> units;
  double factor = 1.0;
  std::int32_t count = 0;
};

// How a use shows a unit whose target record a sequence after the actions made or changed:
// (record, unit, whether the unit was already named by the use).
using use_presentation_t = std::function<void(act::subject_t&, unit::unit_t&, bool)>;

// The side index of a unit by its byte B: 2 for a boss, 1 for another special unit, else 0.
std::int32_t side_index(std::uint8_t byte_b);
inline std::uint8_t side_byte_a(const unit::unit_t& unit) { return static_cast<std::uint8_t>(unit.type); }
inline std::uint8_t side_byte_b(const unit::unit_t& unit) { return static_cast<std::uint8_t>(unit.type >> 8); }

// A unit's parameter record; its shape comes with the battle parameter records.
struct parameter_record_t;
using parameter_pointer_t = std::shared_ptr<const parameter_record_t>;
struct unit_parameters_t {
  // The base parameters for the status with the unit's passive modifiers applied.
  parameter_pointer_t base;
  parameter_pointer_t computed;
};
// Takes a unit's parameters for a status; the parameter records install it, and until then an
// entry holds none.
using parameter_source_t = std::function<unit_parameters_t(const unit::unit_t&, const unit::status_t&)>;
parameter_source_t& parameter_source();

class target_entry_t : public rules_pooled_t {
 public:
  explicit target_entry_t(std::shared_ptr<unit::unit_t> unit);
  target_entry_t(const target_entry_t&) = delete;
  target_entry_t& operator=(const target_entry_t&) = delete;

  bool is_down() const;
  double capped_hp() const;
  void set_hp(double value);
  bool has_follow_up() const { return follow_up[0] != 0 || follow_up[1] != 0; }
  // Whether the unit stands on a kind-5 trap, remembered while it keeps its cell.
  bool stands_on_kind5_trap();

  std::shared_ptr<unit::unit_t> unit;
  double hp_snapshot = 0.0;
  std::uint8_t trap_answer = 0;
  std::int32_t trap_column = 0;
  std::int32_t trap_row = 0;
  std::uint8_t trap_valid = 0;
  unit::unit_t* unit_pointer = nullptr;
  std::int32_t special = 0;
  std::int32_t kind = 0;
  unit::status_t status{};
  parameter_pointer_t base_parameters;
  parameter_pointer_t computed_parameters;
  double damage_total = 0.0;
  std::uint8_t reacted = 0;
  std::weak_ptr<unit::unit_t> transformation_target;
  // The unit record a hit's passive 81 chose for the unit to turn into.
  const info::unitinf_t* transformation_record = nullptr;
  std::shared_ptr<split_record_t> split_record;
  std::shared_ptr<reinforcement_record_t> reinforcement_record;
  std::weak_ptr<unit::unit_t> killer;
  std::uint8_t follow_up[2] = {0, 0};
  std::uint8_t kind5_trap = 0;
  std::uint8_t changed = 0;
  // Set once the battle-log composer has worded a change of the unit for this use.
  std::uint8_t composed = 0;
  std::uint8_t evaded = 0;
  // Set by the attack miss test beside `evaded`: a guard was tried, the target guarded.
  std::uint8_t guard_checked = 0;
  std::uint8_t guarded = 0;
  std::vector<std::string> pending_lines;
  std::shared_ptr<bool> superseded;
  std::uint8_t condition_added = 0;
  std::uint8_t in_danger = 0;
  std::uint8_t inactive = 0;
  std::uint8_t hugging = 0;
  std::uint8_t marks_target = 0;
  std::int32_t lowest_bad_condition = 0;
  std::int32_t bad_condition_count = 0;

  // Per-use fields of the skill execution.
  std::shared_ptr<walk_plan_t> walk_plan;
  // Whether the unit is cut off from the user by a barrier trap, remembered for the cell it
  // was computed at (`isolation_known` clear: not computed yet).
  std::uint8_t isolated = 0;
  std::uint8_t isolation_known = 0;
  grid_point_t isolation_point{0, 0};
  // Set by an action of the user's own snapshot: the use returns 2.
  std::uint8_t result_mark = 0;
  // The theft and the money taking tell the per-target messages what they took.
  std::uint8_t theft_message = 0;
  std::uint8_t money_message = 0;
  // A condition change of the unit waits to be worded after the target's actions.
  std::uint8_t condition_log_pending = 0;
  // The unit is watched for losing condition 0x24000015 during the use.
  std::uint8_t condition21_watch = 0;
  // Above 0 the unit may answer with a reaction skill.
  std::int32_t reaction_value = 0;
};

using targets_t = std::vector<target_entry_t*>;

// True only for a one-cell area on which the floor's object index finds a trap of kind 5.
bool stands_on_kind5_trap(system_t* world, const grid_rect_t& area);

// The sum of the values of the unit's passives of a kind, skipping those whose condition test
// fails: a required condition absent, or (flag 0x04) a blocking condition present.
double passive_value_sum(const unit::unit_t& unit, std::int32_t kind);

std::vector<std::int32_t> serial_pair(const unit::unit_t& first, const unit::unit_t& second);

// The act record's target record of the unit, appended (serial, area, record) when missing. A
// later append may move it: hold it only until the next.
act::subject_t& target_record_for(act::action_t& action, const unit::unit_t& unit);

// Inserts the companion's race into the active companion set, or erases it.
void set_companion_active(const unit::unit_t& companion, bool active);

// The player's defeat in the latest battle result: the killer unit, else the killer's record.
void record_player_defeat(system_t& world, const unit::unit_t* killer, const info::unitinf_t* killer_record,
                          std::int32_t cause);

}  // namespace velkor::battle::logic
