#pragma once
// The tests a computer unit's skill choice puts the units and cells it would hit through: which
// targets it may aim at, which units hide from it, the unit it is locked on, the units and cells
// taken out of resolved targets, and the passive-116/130 filters.
#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "battle/logic/targets/skill_targets.h"
#include "battle/npc/effect_ranking.h"
#include "battle/npc/list_filters.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {
class warpable_t;
}

namespace velkor::battle::npc {

// The unit's target reference: the unit that holds it in a hug, or none.
std::shared_ptr<unit::unit_t> target_reference_unit(const unit::unit_t& unit);
// One side's `role_flags` and the other's `side_flags` both non-zero, either way round.
bool opposite_sides(const unit::unit_t& a, const unit::unit_t& b);

// Passive 121: one of the unit's records names the skill and the target's information id among
// its six ids (reals truncated; 0x80000000 and NaN name none).
bool hides_from(const unit::unit_t& unit, const info::skillinf_t& skill, const unit::unit_t& target);

// Which units the skill may aim at.
struct target_filter_t {
  bool skip_companions = false;  // the skill's byte 80 bit 0
  bool random_dir = false;
  const unit::unit_t* unit = nullptr;
  bool skip_player = false;  // the skill's byte 81 bit 6
  const logic::warpable_t* warp = nullptr;
  bool hide_check = false;
  const info::skillinf_t* skill = nullptr;

  bool operator()(const unit::unit_t& target) const;
};
target_filter_t make_target_filter(const unit::unit_t& unit, const info::skillinf_t& skill, bool random_dir,
                                   const logic::warpable_t* warp, bool hide_check);

// The filter, then, unless the vision is blind, the unit's scope in the room of its area.
bool full_target_test(const target_filter_t& filter, const unit::vision_t& vision,
                      const unit::unit_t& target);

// The opposite-side unit an attack-like skill must go at: the unit's target reference when the
// filter accepts it; none with a random direction.
std::shared_ptr<unit::unit_t> locked_target(bool random_dir, const info::skillinf_t& skill,
                                            const unit::unit_t& unit, const target_filter_t& filter);

// Whether units at full hit points are skipped: the skill heals hit points (repair record with
// resource 0x17 and byte 0x55 bit 4) and nothing waives the test.
bool no_heal_need(const unit::unit_t& unit, const info::skillinf_t& skill, const effect_records_t& effects,
                  bool flag_a, bool flag_b);

// The conditions the skill inflicts, with the table of complete resistances of the unit's kin
// the caller checks the hit units against; both empty when the test does not apply.
struct inflicted_conditions_t {
  std::set<std::int32_t> ids;
  std::shared_ptr<unit::complete_resist_passives_t> table;
};
inflicted_conditions_t inflicted_conditions(const unit::unit_t& unit, const info::skillinf_t& skill,
                                            bool flag_a, bool flag_b, const effect_records_t& effects);

// Takes out of every target entry the cells inside `area` (ends exclusive) and the hit units
// with the serial; what stays keeps its order.
void exclude_unit(logic::skill_targets_t& targets, std::int32_t serial, const grid_rect_t& area);
void exclude_units(logic::skill_targets_t& targets, const std::map<std::int32_t, grid_rect_t>& units);

// When `target` hides from the unit: its area's cells, one column and one row beyond the ends
// included, join `cells`, and true.
bool mark_hidden_unit_cells(const unit::unit_t& unit, const info::skillinf_t& skill, cell_set_t& cells,
                            const unit::unit_t* target);

// No target, or the direction from `point` to its area's centre is not `dir`.
bool direction_differs(float_point_t point, std::int32_t dir, const unit::unit_t* target);

// Passives 116 (keep_matching false: the units a record names leave) and 130 (keep_matching
// true: only they stay); the removed units' area cells leave the entry's cells.
void filter_by_passive(logic::skill_targets_t& targets, const unit::unit_t& unit,
                       const info::skillinf_t& skill, std::int32_t kind, bool keep_matching);

}  // namespace velkor::battle::npc
