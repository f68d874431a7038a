/*
 * Decides which units and cells an NPC's skill may aim at or hit. target_filter_t rejects units by
 * role, warping and hiding passives; full_target_test adds the vision scope, and locked_target
 * applies the same filter to the unit holding the NPC. Two further tests read the skill's flags
 * and effect records to tell whether it repairs hit points and which conditions it inflicts. The
 * rest edit an already built target list, where units are removed together with the cells they
 * occupy.
 */
#include "battle/npc/target_filters.h"

#include <algorithm>

#include "battle/core/system.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/passives/passive_visitors.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/npc_passive_visitors.h"
#include "battle/stratum/floor_structure.h"
#include "battle/turn/unit_roles.h"
#include "battle/unit/skills.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::npc {
namespace {

constexpr std::int32_t kHidingPassive = 121;
constexpr std::int32_t kRepairKind = 3;
constexpr std::int32_t kConditionTypeWord = 4;
constexpr std::int32_t kHitPointsResource = 0x17;
constexpr std::int32_t kPlainAttackArea = 0x220000f1;
constexpr std::uint8_t kTargetedEffectBit = 0x10;  // effect record byte 0x55

std::uint8_t hit_role_flags(const unit::unit_t& unit) { return logic::side_byte_a(unit); }
std::uint8_t hit_side_flags(const unit::unit_t& unit) { return logic::side_byte_b(unit); }
std::int32_t hiding_info_id(const unit::unit_t& unit) { return unit::info_int(unit.info, 0); }
// Units with this bit are exempt from both the heal test and the condition test below.
bool keeps_every_target(const unit::unit_t& unit) { return turn::has_interrupt_bit(unit); }

bool cell_in_area(grid_point_t cell, const grid_rect_t& area) {
  // The upper edges are outside: x0 2 and x1 4 hold the columns 2 and 3.
  return area.x0 <= cell.x && cell.x < area.x1 && area.z0 <= cell.z && cell.z < area.z1;
}

std::int32_t room_of_unit_area(const unit::unit_t& unit) {
  const system_t* world = unit.owner;
  // Gives -1 when there is no world or floor to ask; otherwise the area's low corner alone decides
  // the room.
  if (world == nullptr || !world->stratum || !world->stratum->structure) return -1;
  return world->stratum->structure->room_index_at({unit.area.x0, unit.area.z0});
}

// The group table of complete resistances the unit's kin share; none outside the kin ranges.
std::shared_ptr<unit::complete_resist_passives_t> kin_resistances(const unit::unit_t& unit) {
  const std::int32_t id = hiding_info_id(unit);
  if (!((id >= 110 && id <= 199) || (id >= 310 && id <= 399))) return nullptr;
  // The tens digit picks the table: 110 gives 1, 199 gives 9 and 345 gives 4, so both id ranges
  // share tables 1 to 9.
  return unit::shared_complete_resist_passives((id % 100) / 10);
}

}  // namespace

// The links are weak, so the answer is null when nobody holds the unit or when the hold or its
// holder is already gone.
std::shared_ptr<unit::unit_t> target_reference_unit(const unit::unit_t& unit) {
  const std::shared_ptr<unit::hug_t> held_by = unit.hugged_by.lock();
  return held_by ? held_by->holder.lock() : nullptr;
}

bool opposite_sides(const unit::unit_t& a, const unit::unit_t& b) {
  // Tested both ways round, so the order of the arguments does not matter. A unit with both bytes
  // set is opposite to any unit that has either of them.
  return (hit_role_flags(a) != 0 && hit_side_flags(b) != 0) ||
         (hit_side_flags(a) != 0 && hit_role_flags(b) != 0);
}

bool hides_from(const unit::unit_t& unit, const info::skillinf_t& skill, const unit::unit_t& target) {
  const std::int32_t target_id = hiding_info_id(target);
  // Lives outside the visitor so that what one record finds is still known when the next is
  // visited.
  bool found = false;
  return unit.each_passive(kHidingPassive, [&](const info::passiveinf_t& record) {
    return hides_object(record, skill.id, target_id, found);
  });
}

bool target_filter_t::operator()(const unit::unit_t& target) const {
  if (skip_companions && turn::is_companion_role(target)) return false;
  // A random direction lifts the role and warping tests only; the companion test above and the
  // hiding test below still apply.
  if (!random_dir && unit != nullptr) {
    const bool special = logic::is_special_unit(target);
    if (!turn::is_companion_role(*unit)) {
      // A unit without the companion role may never pick a special unit. A companion may, unless
      // the warping is free, and it loses the lead only when the skill skips the player.
      if (special) return false;
    } else if ((skip_player && turn::is_lead(target)) || (warp != nullptr && warp->free && special)) {
      return false;
    }
  }
  return !(hide_check && unit != nullptr && skill != nullptr && hides_from(*unit, *skill, target));
}

target_filter_t make_target_filter(const unit::unit_t& unit, const info::skillinf_t& skill, bool random_dir,
                                   const logic::warpable_t* warp, bool hide_check) {
  // Filled by position, so the values must follow the field order of target_filter_t. The filter
  // keeps the addresses of the unit, the skill and the warping, which must outlive it.
  return {(skill.flags_80 & 0x01) != 0,
          random_dir,
          &unit,
          (skill.flags_81 & 0x40) != 0,
          warp,
          hide_check,
          &skill};
}

bool full_target_test(const target_filter_t& filter, const unit::vision_t& vision,
                      const unit::unit_t& target) {
  // The filter runs before the vision test, so seeing everything does not bring back a unit
  // rejected by role or hiding.
  if (!filter(target)) return false;
  if (vision.see_all || filter.unit == nullptr) return true;
  return logic::is_within_scope(*filter.unit, target, room_of_unit_area(*filter.unit),
                                {vision.range, vision.see_all});
}

std::shared_ptr<unit::unit_t> locked_target(bool random_dir, const info::skillinf_t& skill,
                                            const unit::unit_t& unit, const target_filter_t& filter) {
  if (random_dir || !is_attack_like(skill)) return nullptr;
  std::shared_ptr<unit::unit_t> target = target_reference_unit(unit);
  // Only the filter and the sides are checked, not the vision scope: the holder qualifies whatever
  // the range.
  if (!target || !filter(*target) || !opposite_sides(unit, *target)) return nullptr;
  return target;
}

// Reads nobody's hit points: it only tells whether the skill has a targeted hit point repair among
// its effects and none of the exemptions holds. Null effects are passed over.
bool no_heal_need(const unit::unit_t& unit, const info::skillinf_t& skill, const effect_records_t& effects,
                  bool flag_a, bool flag_b) {
  if (keeps_every_target(unit) || (skill.flags_84 & 0x10) == 0 || skill.attack_id == kPlainAttackArea ||
      flag_a || flag_b)
    return false;
  return std::any_of(effects.begin(), effects.end(), [](const info::skillinf_t* effect) {
    return effect != nullptr && effect->effect_kind == kRepairKind &&
           effect->params[1] == kHitPointsResource && (effect->flags_85 & kTargetedEffectBit) != 0;
  });
}

inflicted_conditions_t inflicted_conditions(const unit::unit_t& unit, const info::skillinf_t& skill,
                                            bool flag_a, bool flag_b, const effect_records_t& effects) {
  inflicted_conditions_t inflicted;
  // The skill needs flag 0x20 set and 0x80 clear; otherwise the result has neither table nor ids.
  if (keeps_every_target(unit) || (skill.flags_84 & 0x20) == 0 || (skill.flags_84 & 0x80) != 0 || flag_a ||
      flag_b)
    return inflicted;
  inflicted.table = kin_resistances(unit);
  if (!inflicted.table) return inflicted;
  // The table is already set at this point, so a result can carry a table and still have no ids.
  if (skill.effect_kind != kConditionTypeWord) return inflicted;
  for (const info::skillinf_t* effect : effects) {
    if (effect != nullptr && (effect->flags_85 & kTargetedEffectBit) != 0)
      inflicted.ids.insert(effect->params[0]);
  }
  return inflicted;
}

void exclude_unit(logic::skill_targets_t& targets, std::int32_t serial, const grid_rect_t& area) {
  for (logic::skill_target_t& entry : targets.targets) {
    // Cells and units are erased independently: an entry loses the area's cells even when it does
    // not list the unit. Emptied entries stay in the list.
    std::erase_if(entry.area, [&area](grid_point_t cell) { return cell_in_area(cell, area); });
    std::erase_if(entry.units, [serial](const std::shared_ptr<unit::unit_t>& unit) {
      return unit && unit->serial == serial;
    });
  }
}

void exclude_units(logic::skill_targets_t& targets, const std::map<std::int32_t, grid_rect_t>& units) {
  for (const auto& [serial, area] : units) exclude_unit(targets, serial, area);
}

bool mark_hidden_unit_cells(const unit::unit_t& unit, const info::skillinf_t& skill, cell_set_t& cells,
                            const unit::unit_t* target) {
  // The cell set is left untouched whenever the answer is false.
  if (target == nullptr || !hides_from(unit, skill, *target)) return false;
  add_closed_area_cells(cells, target->area);
  return true;
}

bool direction_differs(float_point_t point, std::int32_t dir, const unit::unit_t* target) {
  // Without a target the direction counts as different.
  return target == nullptr || !in_straight_line(point, dir, *target);
}

// With keep_matching true only units named by one of the unit's passives of this kind stay; with
// false exactly those are dropped. Cells are collected per entry, so a unit dropped from one entry
// does not affect the cells of another.
void filter_by_passive(logic::skill_targets_t& targets, const unit::unit_t& unit,
                       const info::skillinf_t& skill, std::int32_t kind, bool keep_matching) {
  for (logic::skill_target_t& entry : targets.targets) {
    logic::offset_list_t removed_cells;
    std::erase_if(entry.units, [&](const std::shared_ptr<unit::unit_t>& hit) {
      const bool matches = hit && unit.each_passive(kind, [&](const info::passiveinf_t& record) {
        return names_skill_for(record, skill.id, *hit);
      });
      // A null unit never matches, so it is dropped when matches are kept and stays when they are
      // removed.
      if (matches == keep_matching) return false;
      if (hit) {
        // Both upper edges are left out: x from 2 to 4 and z from 5 to 6 give the cells (2, 5) and
        // (3, 5).
        for (std::int32_t z = hit->area.z0; z < hit->area.z1; ++z) {
          for (std::int32_t x = hit->area.x0; x < hit->area.x1; ++x) removed_cells.push_back({x, z});
        }
      }
      return true;
    });
    if (removed_cells.empty()) continue;
    // The binary search below needs this same z_then_x order. Cells listed twice by overlapping
    // units do no harm.
    std::sort(removed_cells.begin(), removed_cells.end(), z_then_x);
    std::erase_if(entry.area, [&removed_cells](grid_point_t cell) {
      return std::binary_search(removed_cells.begin(), removed_cells.end(), cell, z_then_x);
    });
  }
}

}  // namespace velkor::battle::npc
