/*
 * Brings companions onto the floor and takes companions and NPCs off it, turning both into
 * presentation orders. A join runs through place_companion, which puts the unit on the grid, marks
 * its ai and lists it in new_units; the callers wrap the result as suborders of a running action
 * or as stand-alone orders. A dismissal ends the hug conditions first, while the change can still
 * be shown, then takes the unit out of the unit map and adds what shows it leaving. The unit map
 * is shared battle state, so direct edits here are followed by note_unit_map_change.
 */
#include "battle/logic/summons/companion_joins.h"

#include <utility>

#include "battle/act/orders/deaths/removal_orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/logic/damage/defeat.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/floor/floor_timers.h"
#include "battle/logic/context/info_candidates.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/summons/new_units.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/actions/reservation_consumers.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/properties.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/dungeon_state.h"
#include "data/sections/game_sections.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kJoinEffect = 35;
constexpr std::int32_t kLeaveEffect = 31;
constexpr std::int32_t kJoinText = 88;
constexpr std::int32_t kCalledJoinText = 238;
constexpr std::int32_t kReturnJoinText = 243;
// 233 is the line of a companion that leaves, 234 that of an NPC that is released.
constexpr std::int32_t kLeaveText = 233;
constexpr std::int32_t kReleaseText = 234;
constexpr std::int32_t kHugCondition = 0x24000007;
constexpr std::int32_t kRecruitTurns = 32767;
// The removal of a unit that leaves instead of dying: no death motion.
constexpr std::int32_t kLeaveMode = 3;
constexpr std::int32_t kKeepLevel = 0x7fffffff;

// The party's stored value of a companion, as the player's placement hands it on; 0 when none.
std::int32_t stored_value_of(std::int32_t race) {
  const data::player_status_t& status = data::player_status().get();
  // An entry may exist without a record behind it; that reads as 0, the same as no entry.
  const auto entry = status.valets.find(race);
  return entry != status.valets.end() && entry->second ? entry->second->get().value : 0;
}

// Copies the unit's values as they stand now, so it has to run after the unit is placed. The turn
// fields keep their defaults for a unit that is not a valet.
act::valet_cockpit_fields_t cockpit_of(const unit::unit_t& unit) {
  act::valet_cockpit_fields_t fields;
  fields.valet = unit::info_int(unit.base_info, 0);
  fields.hp = unit.get_raw_hp();
  fields.max_hp = unit.get_max_hp();
  fields.serial = unit.serial;
  fields.level = unit.get_level();
  if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) {
    fields.turn_key = static_cast<std::int32_t>(valet->order_key.order);
    fields.turn_flag = valet->order_key.late ? 1 : 0;
  }
  return fields;
}

// Takes the hug condition from the unit's live partner and from the unit, each change shown
// through `show` (unit, ids before, ids after).
template <class Show>
void drop_hug_conditions(unit::unit_t& unit, Show show) {
  // A unit is linked in one of two ways: it has a hug record of its own, or it is the one held and
  // refers weakly to the holder's record. With neither there is nothing to take.
  if (unit.hug == nullptr && unit.hugged_by.expired()) return;
  const std::shared_ptr<unit::unit_t> partner = unit::lock_hug_unit(unit);
  for (unit::unit_t* linked : {partner.get(), &unit}) {
    // The partner is skipped when gone or below 1 HP, but the unit itself is handled whatever its
    // HP, since it is the one leaving.
    if (linked == nullptr || (linked != &unit && linked->get_raw_hp() < 1.0)) continue;
    // The ids are copied before the removal; afterwards the old list could not be rebuilt for the
    // change text.
    const std::vector<std::int32_t> before = linked->get_condition_ids();
    if (linked->remove_condition(kHugCondition).changed) show(*linked, before, linked->get_condition_ids());
  }
}

// The unit is out of the battle: no HP, not in the unit map (the HP change may put it back).
void take_out(system_t& system, unit::unit_t& unit) {
  const std::int32_t serial = unit.serial;
  unit.add_hp(0.0, false);
  system.units.erase(serial);
  unit::note_unit_map_change();
}

}  // namespace

// The companion record is registered before the race is checked, so an answer of -1 still leaves
// the record behind, just without the given progress.
std::int32_t update_valet_record(std::int32_t race, const info::level_record_t& level) {
  data::valet_record_t* record = data::add_valet(race, kKeepLevel).record;
  if (record == nullptr) return 0;
  const info::unitinf_t* info = info::find_unitinf(race);
  if (info == nullptr || (unit::info_byte(info, 73) & 0x04) == 0) return -1;
  (void)record->set_progress(level);
  return 1;
}

// Null when there is no player or the player has less than 1 HP, so a remainder such as 0.5 counts
// as dead. Callers then have no area to start from.
std::shared_ptr<unit::unit_t> placement_anchor(system_t& system) {
  std::shared_ptr<unit::unit_t> player = system.get_player();
  return player && player->get_raw_hp() >= 1.0 ? player : nullptr;
}

// A refused race gives neither hold nor unit, a failed placement gives a hold without a unit.
// Callers therefore test the unit, not the hold.
join_result_t place_companion(system_t& system, std::int32_t race, std::int32_t /*record_id*/,
                              const join_place_t& place, bool flag) {
  if (race == 0 || !system.can_call_valet(race)) return {};
  join_result_t result{std::make_shared<int>(0), nullptr};
  std::optional<grid_rect_t> position = place.position;
  // A given position wins over the anchor. With no living player either, the position stays empty
  // and is passed on that way.
  if (!position)
    if (std::shared_ptr<unit::unit_t> anchor = placement_anchor(system)) position = anchor->area;
  result.unit =
      system.add_valet_unit(race, stored_value_of(race), flag, result.hold, position, {}, place.alternative)
          .unit;
  if (!result.unit) return result;
  result.unit->get_controller();
  // The flags are set before the unit enters new_units, so a reader of that list finds the
  // newcomer already marked as having acted.
  if (logic::ai_t* ai = result.unit->ai.get()) {
    ai->acted = ai->idle = ai->waited = ai->halted = true;
    ai->interrupted = true;
  }
  new_units().push_back(result.unit);
  return result;
}

log_text_t join_message(std::int32_t type, const unit::unit_t& unit, std::int32_t id) {
  std::int32_t message = kJoinText;
  if (type == 1 && id != 0 && id != 1) message = kCalledJoinText;
  if (type == 2) message = kReturnJoinText;
  bt_message_t text = get_bt_message(message, 0);
  // Texts 238 and 243 have a second name to fill, looked up by id in text group 1; text 88 takes
  // the new unit's name alone.
  if (message != kJoinText) fill_tag_narrow(text, tag_col, get_bt_text(1, id), nullptr);
  unit::fill_unit_name(text, unit);
  // Building the string from c_str() ends the line at the first zero character.
  return std::make_shared<const std::string>(to_narrow_text(text).c_str());
}

// Nothing is appended to the action or the targets when the placement fails. The place flag is set
// for id 1 alone, the id that join_message treats like 0 for type 1.
std::shared_ptr<unit::unit_t> join_companion(system_t& system, act::action_t& action,
                                             owned_targets_t& targets, std::int32_t race,
                                             std::int32_t record_id, const join_place_t& place,
                                             std::int32_t type, std::int32_t id, target_entry_t** snapshot) {
  join_result_t joined = place_companion(system, race, record_id, place, id == 1);
  if (!joined.unit) return nullptr;
  targets.push_back(std::make_unique<target_entry_t>(joined.unit));
  // The entry is owned through a unique_ptr, so this pointer stays valid when the vector grows,
  // for as long as the entry stays in it.
  if (snapshot != nullptr) *snapshot = targets.back().get();
  // The hold is moved into the action and is empty in the join result from here on.
  append_discard_object<3>(action, std::move(joined.hold));
  append_suborder(action, std::make_shared<act::add_valet_cockpit_so>(cockpit_of(*joined.unit)));
  append_show_log_move<3>(action, join_message(type, *joined.unit, id));
  return joined.unit;
}

// Pushes four orders in a fixed sequence: the discard that carries the hold, the join effect, the
// cockpit entry and the log line. Without a source they are addressed to serial 0. A failed
// placement pushes none.
std::shared_ptr<unit::unit_t> make_valet_join_orders(act::orders_t& orders, system_t& system,
                                                     std::int32_t race, const join_place_t& place,
                                                     const unit::unit_t* source, std::int32_t id) {
  join_result_t joined = place_companion(system, race, id, place, id == 1);
  if (!joined.unit) return nullptr;
  const unit::unit_t& unit = *joined.unit;
  const std::int32_t target = source != nullptr ? source->serial : 0;
  if (source != nullptr) {
    orders.push_back(make_discard_order(*source, joined.hold));
    orders.push_back(make_singly_od(*source, kJoinEffect, target, unit.area, 0.0));
  } else {
    // The same orders addressed to no unit.
    auto discard = std::make_shared<act::discard_t>(0, joined.hold);
    set_single_subject(*discard, 0, 1);
    orders.push_back(std::move(discard));
    auto effect = std::make_shared<act::singly_od>(kJoinEffect, 0, unit.area, unit.area, 0.0, false);
    set_single_subject(*effect, 0, 1);
    orders.push_back(std::move(effect));
  }
  auto cockpit = std::make_shared<act::add_valet_cockpit_t>(cockpit_of(unit));
  set_single_subject(*cockpit, target, 1);
  // A target of 0 alone would not tell the two cases apart, so the order also records whether a
  // source was given.
  cockpit->has_target = source != nullptr ? 1 : 0;
  orders.push_back(std::move(cockpit));
  // Type 2 is fixed here, so joins outside a use read text 243 with the name for the id, even when
  // the id is 0.
  const log_text_t line = join_message(2, unit, id);
  if (source != nullptr)
    orders.push_back(make_unit_log_order(*source, line));
  else
    orders.push_back(make_free_log_order(line));
  return joined.unit;
}

// The saved point becomes an area of one cell with exclusive far edges: point (4, 7) gives {4, 7,
// 5, 8}. If either coordinate is invalid the position stays empty and place_companion falls back
// to the living player's area.
std::shared_ptr<unit::unit_t> join_kept_valet(act::orders_t& orders, system_t& system,
                                              const data::kept_valet_t& valet) {
  join_place_t place;
  if (valet.point_x != kInvalidCoordinate && valet.point_z != kInvalidCoordinate)
    place.position = grid_rect_t{valet.point_x, valet.point_z, valet.point_x + 1, valet.point_z + 1};
  return make_valet_join_orders(orders, system, valet.race, place, nullptr, valet.further);
}

std::shared_ptr<unit::unit_t> join_companion_from_candidates(act::orders_t& orders, system_t& system,
                                                             const candidate_join_t& spec) {
  const info_candidate_list_t candidates = collect_info_candidates(spec.selector, spec.excluded);
  // Leaving here keeps the join stream where it was; a list without entries costs no draw.
  if (candidates.entries.empty()) return nullptr;
  std::uint32_t& word = data::rule_stream_word(data::dungeon_state_for_write(), rule_stream_t::join);
  // The draw works on a copy of the stream. However many numbers the weighted pick takes from it,
  // the stored word moves on by exactly one step, so later draws do not depend on the pick's inner
  // workings.
  xorshift32_t drawn(word);
  const info::unitinf_t* const* picked =
      data::pick_weighted(drawn, std::span<const info_candidate_t>(candidates.entries), candidates.total);
  xorshift32_t stored(word);
  stored.next();
  word = stored.state();
  // The stream has already moved on, so a pick that yields nothing still uses up its step.
  if (picked == nullptr || *picked == nullptr) return nullptr;
  // The level is stored before the unit is placed. The answer is ignored: a race that allows no
  // stored level still joins, and a stored level remains even if the placement then fails.
  const std::int32_t race = (*picked)->id;
  (void)update_valet_record(race, spec.level);
  std::shared_ptr<unit::unit_t> unit =
      make_valet_join_orders(orders, system, race, spec.place, spec.source, spec.id);
  if (!unit) return nullptr;
  // Without a condition record the companion stays on the floor and simply lacks the condition.
  if (const info::conditioninf_t* recruit = info::find_conditioninf(kRecruitCondition))
    unit->add_condition(*recruit, kRecruitTurns);
  return unit;
}

void drop_recruit_condition(unit::unit_t& unit) {
  // The test is the passive and not the condition's id, so a unit without passive 134 is left
  // untouched.
  if (unit.has_passive(134)) unit.remove_condition(kRecruitCondition);
}

void dismiss_companions_in_action(system_t& system, act::action_t& action,
                                  const std::vector<std::shared_ptr<unit::unit_t>>& units, bool quiet) {
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    if (!unit) continue;
    // This has to come before clear_conditions: once the conditions are cleared, the removal would
    // find nothing changed and the hug's end would never reach the log.
    drop_hug_conditions(*unit, [&](unit::unit_t& changed, const std::vector<std::int32_t>& before,
                                   const std::vector<std::int32_t>& after) {
      if (rule_hooks().compose_change_log) rule_hooks().compose_change_log(action, changed, before, after, 0);
    });
    unit->clear_conditions();
    // Taken off the map before the later steps run; take_out erases the serial once more because
    // its HP change may have put the unit back.
    system.units.erase(unit->serial);
    unit::note_unit_map_change();
    drop_recruit_condition(*unit);
    take_out(system, *unit);
    // Quiet drops this line alone; the reservations are still cancelled and the hide sequence
    // still runs.
    if (!quiet) append_show_log_move<3>(action, unit_line(kLeaveText, *unit));
    cancel_reservations_of({unit->serial}, action);
    append_suborder(action, std::make_shared<act::dead_to_hide_like_so>(unit->serial,
                                                                        unit::info_int(unit->info, 0), 0, 1));
  }
}

namespace {

// What both releases share: the unit out of the battle, its hug ended, its line and the effect
// of its leaving.
void release_common(act::orders_t& orders, system_t& system, unit::unit_t& unit, std::int32_t text) {
  // The unit is used after it has left the map, so the caller must hold it by a reference of its
  // own. The hug is released when the HP is already gone.
  take_out(system, unit);
  release_hug(orders, unit);
  append_unit_log_order(orders, unit, nullptr, unit_line(text, unit));
  orders.push_back(make_singly_od(unit, kLeaveEffect, unit.serial, unit.area, 0.0));
}

}  // namespace

void make_valet_release_orders(act::orders_t& orders, unit::unit_t& companion) {
  // The battle is looked up while the unit still belongs to it. A unit without one gets no orders
  // and keeps its conditions.
  system_t* system = battle_of(companion);
  if (system == nullptr) return;
  drop_recruit_condition(companion);
  release_common(orders, *system, companion, kLeaveText);
  // Runs after release_common, so the leaving line and effect stand in the orders before the
  // removal; mode 3 makes it a departure without a death motion.
  defeat_to_orders(nullptr, companion, kLeaveMode, orders, nullptr);
  end_darkness(*system, orders, nullptr, 1);
}

// Differs from a companion's leave in its text, 234, and in that it ends the reservations and
// hides the unit itself instead of going through defeat_to_orders.
void make_enemy_release_orders(act::orders_t& orders, unit::unit_t& npc) {
  system_t* system = battle_of(npc);
  if (system == nullptr) return;
  release_common(orders, *system, npc, kReleaseText);
  end_reservations_of(*system, npc, orders);
  hide_dead_unit(orders, npc, kLeaveMode);
  end_darkness(*system, orders, nullptr, 1);
}

void dismiss_companions(act::orders_t& orders, const std::vector<std::shared_ptr<unit::unit_t>>& units) {
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    if (!unit) continue;
    // The hug conditions go while both units are still in the battle, so the change can be worded
    // before the release orders that follow it.
    drop_hug_conditions(*unit, [&](unit::unit_t& changed, const std::vector<std::int32_t>& before,
                                   const std::vector<std::int32_t>& after) {
      if (rule_hooks().compose_change_orders)
        rule_hooks().compose_change_orders(orders, changed, before, after);
    });
    make_valet_release_orders(orders, *unit);
  }
}

// True says that the unit was of a kind that can leave, not that orders were made: a valet or
// enemy without a battle adds none and still answers true.
bool release_unit(act::orders_t& orders, unit::unit_t& unit) {
  if (dynamic_cast<unit::valet_unit_t*>(&unit) != nullptr) {
    make_valet_release_orders(orders, unit);
    return true;
  }
  if (dynamic_cast<unit::enemy_unit_t*>(&unit) == nullptr) return false;
  make_enemy_release_orders(orders, unit);
  return true;
}

}  // namespace velkor::battle::logic
