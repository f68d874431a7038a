/*
 * Runs a computer-controlled unit's turn end and writes what it shows into the caller's order
 * list. A full companion upkeep and an enemy's share one core: controller and AI state is reset,
 * conditions advance, then HP changes are gathered into a single record whose application may end
 * in defeat. An enemy that may sleep is tested for that first, and while it sleeps it leaves
 * before its awareness, conditions and HP are touched. Sleep is held as a condition on the unit,
 * so entering and leaving it are shown by comparing the condition ids before and after.
 */
#include "battle/logic/upkeep/npc_upkeep.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/act/order_pool.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle/core/unit_kinds.h"
#include "battle/logic/conditions/condition_step.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/upkeep/hp_change.h"
#include "battle/logic/upkeep/hp_upkeep.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/upkeep/player_upkeep.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/passives/condition_map.h"
#include "data/sections/latest_result.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kDormancy = 0x24000019;
constexpr std::uint8_t kKeepsAwakeBit = 0x04;
constexpr std::uint32_t kAllHpUpkeep = kHpUpkeepPassives | kHpUpkeepFloorObjects;
// A death at the turn end earns no experience, reward or money unless its loss named a cause.
constexpr std::int32_t kUpkeepDeathCause = 3;

std::shared_ptr<unit::unit_t> shared_partner(unit::unit_t* partner) {
  return partner != nullptr ? partner->shared_unit() : nullptr;
}

unit::npc_unit_t* npc_of(unit::unit_t& unit) {
  // The kind test is what makes the cast valid; other units give null, which callers check before
  // they touch the AI.
  return is_npc_kind(unit) ? static_cast<unit::npc_unit_t*>(&unit) : nullptr;
}

// What every upkeep does to the controller first: it has seen an upkeep, and an AI's generators
// move on and its turn memory empties.
void reset_controller_turn(unit::unit_t& unit) {
  unit.get_controller().started = true;
  unit::npc_unit_t* npc = npc_of(unit);
  if (npc == nullptr) return;
  ai_t& ai = *npc->get_ai();
  ai.move_rng.next();
  ai.spare_rng.next();
  ai.turn_pairs.clear();
}

void apply_npc_hp_change(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner,
                         hp_change_t& record) {
  // A total of 0 alone is no reason to stop: a gain of 5 and a loss of 5 cancel out while the list
  // of amounts still has an entry to apply.
  if (record.total == 0 && record.amounts.empty()) return;
  // Holds a share of the unit until the function returns, since the hug release and the defeat
  // below still use the reference.
  const std::shared_ptr<unit::unit_t> kept = unit.shared_unit();
  if (!apply_hp_change(orders, unit, record, partner)) return;
  release_hug(orders, unit);
  defeat_to_orders(nullptr, unit, record.cause_kind >= 0 ? record.cause_kind : kUpkeepDeathCause, orders,
                   partner);
}

void test_awareness(unit::unit_t& unit, act::orders_t& orders) {
  if (unit::npc_unit_t* npc = npc_of(unit)) npc->update_awareness(orders, false, nullptr);
}

bool areas_touch(const unit::unit_t& a, const unit::unit_t& b) {
  // Widening one side by a cell is enough: one-cell units at x 3 and 4 touch, also diagonally,
  // while 3 and 5 do not.
  return rect_intersects(widened_area(a.area, 1), b.area);
}

// Someone in the room or within the unit's sight: the player first, then the companions.
bool seen_by_anyone(system_t& system, unit::unit_t& unit, unit::unit_t* player, std::int32_t room) {
  if (player == nullptr && !system.has_companion()) return false;
  const unit::vision_t vision = unit.get_vision();
  // The scope comes from the unit's own vision, so someone outside its room and sight does not
  // count, however far they see themselves.
  const scope_t scope{vision.range, vision.see_all};
  if (player != nullptr && is_within_scope(unit, *player, room, scope)) return true;
  return for_each_companion(system, [&](const std::shared_ptr<unit::npc_unit_t>& companion) {
    return is_within_scope(unit, *companion, room, scope);
  });
}

bool held_awake_by_condition(const unit::unit_t& unit) {
  for (const std::int32_t id : unit.get_condition_ids()) {
    const info::conditioninf_t* record = info::find_conditioninf(id);
    if (record != nullptr && (record->flags_51 & kKeepsAwakeBit) != 0) return true;
  }
  return false;
}

// A room's doorways within one cell of the unit's corner keep it awake.
bool near_doorway(const system_t& system, const unit::unit_t& unit, std::int32_t room) {
  if (!system.stratum || !system.stratum->structure) return false;
  const stratum::floor_structure_t& floor = *system.stratum->structure;
  for (const stratum::grid_no cell : floor.room_exit_list(room)) {
    if (cell < 0 || static_cast<std::uint32_t>(cell) >= floor.cell_count) continue;
    const grid_point_t point = from_grid_no(cell);
    // The larger of the two distances counts, so diagonals are included: with a doorway at (10,
    // 5), a corner at (11, 6) gives 1 and stays awake, one at (12, 5) gives 2 and does not.
    if (std::max(std::abs(point.x - unit.area.x0), std::abs(point.z - unit.area.z0)) < 2) return true;
  }
  return false;
}

float dormancy_chance(const unit::unit_t& unit) {
  float chance = 0.0f;
  unit.each_passive(84, [&chance](const info::passiveinf_t& entry) {
    // The strongest entry decides, not the sum: 0.2 and 0.5 give 0.5.
    chance = std::max(chance, entry.scale);
    return false;
  });
  return chance;
}

bool fall_asleep(unit::unit_t& unit, ai_t& ai, act::orders_t& orders, unit::unit_t* partner) {
  // Made on the first attempt and kept in the AI, so later attempts draw on from the same
  // generator instead of starting a new one.
  if (!ai.spawn_pick) ai.spawn_pick = std::make_unique<spawn_pick_t>(get_npc_spawn_passive(unit));
  if (!ai.spawn_pick->generator.test_probability(dormancy_chance(unit))) return false;
  const info::conditioninf_t* dormancy = info::find_conditioninf(kDormancy);
  if (dormancy == nullptr) return false;
  const data::condition_change_t change = unit.add_condition(*dormancy, INT_MAX);
  if (!change.changed) return false;
  // The unit already holds the new ids here, so the old ones have to come from the change itself.
  compose_condition_step(orders, unit, change.ids_before, unit.get_condition_ids(), shared_partner(partner));
  return true;
}

}  // namespace

void upkeep_valet(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner, bool full) {
  hp_change_t record;
  if (!full) {
    upkeep_hp(unit, orders, partner, record, kAllHpUpkeep, false);
    apply_npc_hp_change(unit, orders, partner, record);
    return;
  }
  if (data::latest_result().result != -1) return;
  // Must be read before the reset below, which sets the flag; otherwise a unit's first full upkeep
  // would already regenerate.
  const bool seen = unit.get_controller().started;
  reset_controller_turn(unit);
  test_awareness(unit, orders);
  advance_unit_conditions(unit, orders, partner, false);
  upkeep_hp(unit, orders, partner, record, kAllHpUpkeep, false);
  if (seen && !unit.has_passive(24) && unit.get_raw_hp() >= 1.0) {
    // NaN marks a maximum that nothing has computed yet; a value already in the record is reused.
    if (std::isnan(record.max_hp)) record.max_hp = unit.get_max_hp();
    if (unit::get_player_raw_tp() > 0) add_regeneration(unit, record.max_hp);
    record.total = saturating_add(record.total, unit::unit_t::take_whole_units(unit.general));
  }
  apply_npc_hp_change(unit, orders, partner, record);
}

void upkeep_enemy(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner) {
  auto start = act::make_pooled_order<act::on_enemy_t>();
  set_paired_subjects(*start, unit, partner);
  orders.push_back(std::move(start));
  if (data::latest_result().result != -1) return;
  reset_controller_turn(unit);
  unit::npc_unit_t* npc = npc_of(unit);
  const system_t* system = battle_of(unit);
  const bool time_stopped = system != nullptr && system->conditions.stw != nullptr;
  if (!time_stopped) {
    // Comes before the cooldown, awareness, conditions and HP, so all of these stand still for a
    // sleeping enemy. An enemy woken by the test gets false and goes through its whole upkeep in
    // the same turn.
    if (unit.has_passive(84) && try_dormancy(unit, orders, partner)) return;
    if (npc != nullptr && npc->get_ai()->cooldown_turns > 0) --npc->get_ai()->cooldown_turns;
    test_awareness(unit, orders);
  }
  advance_unit_conditions(unit, orders, partner, time_stopped);
  hp_change_t record;
  upkeep_hp(unit, orders, partner, record, kAllHpUpkeep, time_stopped);
  apply_npc_hp_change(unit, orders, partner, record);
}

bool try_dormancy(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner) {
  system_t* system = battle_of(unit);
  unit::npc_unit_t* npc = npc_of(unit);
  if (system == nullptr || npc == nullptr) return false;
  const std::shared_ptr<unit::player_unit_t> player = system->get_player();
  if (unit.has_condition(kDormancy)) {
    // The player is tried first; once the player has woken the unit, the companions are not
    // visited and no second wake step is composed.
    if (player && areas_touch(*player, unit) && wake_dormant(unit, orders, partner)) return false;
    const bool woken = for_each_companion(*system, [&](const std::shared_ptr<unit::npc_unit_t>& visited) {
      return wake_if_adjacent(*visited, unit, orders, partner);
    });
    return !woken;
  }
  const stratum::floor_structure_t* floor = system->stratum ? system->stratum->structure.get() : nullptr;
  const std::int32_t room = floor != nullptr ? floor->room_index_at({unit.area.x0, unit.area.z0}) : -1;
  if (room == -1) return false;
  if (seen_by_anyone(*system, unit, player.get(), room)) return false;
  if (held_awake_by_condition(unit)) return false;
  if (system->lowers.any_in_rect(unit.area)) return false;
  if (near_doorway(*system, unit, room)) return false;
  // The random draw comes last, so the generator is used only when the unit is in a room, unseen,
  // and nothing else keeps it awake.
  return fall_asleep(unit, *npc->get_ai(), orders, partner);
}

bool wake_dormant(unit::unit_t& unit, act::orders_t& orders, unit::unit_t* partner) {
  data::condition_map_t* table = unit.get_conditions_mut();
  if (table == nullptr) return false;
  const data::condition_change_t change = data::erase_entries_of(*table, kDormancy);
  // Without an entry to erase no orders are written, so calling this for a unit that is awake has
  // no effect.
  if (!change.changed) return false;
  compose_condition_step(orders, unit, change.ids_before, unit.get_condition_ids(), shared_partner(partner));
  return true;
}

bool wake_if_adjacent(unit::unit_t& visited, unit::unit_t& dormant, act::orders_t& orders,
                      unit::unit_t* partner) {
  return areas_touch(visited, dormant) && wake_dormant(dormant, orders, partner);
}

}  // namespace velkor::battle::logic
