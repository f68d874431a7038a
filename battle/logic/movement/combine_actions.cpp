/*
 * Brings a target and a partner unit together, either by gathering the partner near the target or
 * by merging both into a new unit, and moves companions to new places around the player.
 * `combine_chance` answers whether a combination happens; `combine_t::apply` checks the units
 * again, changes them, then writes the suborders and log lines. The skill record's parameters
 * choose the mode and the kinds. For the companions, `before_compute` fills `placements`, `apply`
 * uses them target by target, and `after_compute` leaves its stamps, so the three must run in that
 * order.
 */
#include "battle/logic/movement/combine_actions.h"

#include <algorithm>
#include <cmath>

#include "battle/act/orders/actors/combine_suborder.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/actions/level_actions.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/controllers.h"
#include "battle/unit/placement_changes.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {
namespace {

constexpr std::int32_t kMergeDroppedCondition = 0x24000007;
constexpr std::int32_t kCombineMemberMessage = 138;
constexpr std::int32_t kCombineMergedMessage = 139;
constexpr std::int32_t kCombineGatheredMessage = 167;
constexpr std::int32_t kGatherParking = -100;
constexpr std::int32_t kCombineGatherSteps = 2;

// A first parameter of 0 gathers, any other value merges. The second names the partner's kind, the
// third the kind of the merged unit, which has to exist in both modes.
bool combine_gathers(const info::skillinf_t& record) { return record.params[0] == 0; }
std::int32_t combine_partner_kind(const info::skillinf_t& record) { return record.params[1]; }
const info::unitinf_t* combine_merged_kind(const info::skillinf_t& record) {
  return info::find_unitinf(record.params[2]);
}

std::int32_t combine_unit_kind(const unit::unit_t& unit) { return unit::info_int(unit.info, 0); }

ai_t* combine_controller_of(unit::unit_t& unit) {
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  return npc != nullptr ? npc->get_ai() : nullptr;
}

// A unit without a controller counts as 0, so it adds nothing to the roll.
std::int32_t combine_value_of(unit::unit_t& unit) {
  const ai_t* ai = combine_controller_of(unit);
  return ai != nullptr ? ai->combine_value : 0;
}

bool roll_combine_ramp(const info::skillinf_t& record, double x) {
  return roll_chance(rule_stream_t::general, combine_ramp(record, x));
}

placement_query_t gather_member_query(system_t& system, const unit::unit_t& member) {
  placement_query_t query;
  query.move_mode = unit::info_int(member.info, 12);
  query.size = std::max(1, member.size);
  query.kind_id = combine_unit_kind(member);
  query.system = &system;
  return query;
}

// The member goes to the free cell nearest two steps beyond the target in its own direction;
// it stays where it was when there is none.
std::optional<act::combine_t::move_t> gather_member(system_t& system, const unit::unit_t& target,
                                                    unit::unit_t& member) {
  // Points from the target to the member. With step {1, 0} and a target at (5, 5) the search
  // starts at (7, 5). A negative result means no direction: index 8 is then used for the step and
  // 0 for the search, and the member keeps its facing.
  const std::int32_t dir = direction_between_centres(target.area, member.area);
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(dir < 0 ? 8 : dir));
  const grid_point_t origin{target.area.x0 + kCombineGatherSteps * step.x,
                            target.area.z0 + kCombineGatherSteps * step.z};
  const grid_rect_t old_area = member.area;
  // Parked far off at negative coordinates, so that the search does not meet the member on its own
  // old cells.
  unit::set_area(member, {kGatherParking, kGatherParking, kGatherParking + member.size, kGatherParking + member.size});
  const free_cell_t cell =
      find_free_grid_near(origin, dir < 0 ? 0 : dir, gather_member_query(system, member), 0);
  if (!cell.found) {
    unit::set_area(member, old_area);
    return std::nullopt;
  }
  // The extents come from `old_area`, since the member's current area is the parking one.
  unit::set_area(member,
                 {cell.x, cell.z, cell.x + (old_area.x1 - old_area.x0), cell.z + (old_area.z1 - old_area.z0)});
  if (dir >= 0) member.dir = dir;
  // Only after the final area is set, so that it works from the new position.
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&member)) npc->register_awareness();
  return act::combine_t::move_t{member.serial, old_area, member.area, member.dir};
}

// The combiner faces the target from where it stood; without a merge both stand where the
// gathering left them.
void fill_combine_motion(act::combine_t& suborder, const unit::unit_t& member, const unit::unit_t& target) {
  // `moves` and `merged` must be set on the suborder before this call. A member that was not moved
  // has no entry and is taken from where it stands.
  const auto moved = std::find_if(suborder.moves.begin(), suborder.moves.end(),
                                  [&](const act::combine_t::move_t& move) { return move.serial == member.serial; });
  const grid_rect_t& from = moved != suborder.moves.end() ? moved->from : member.area;
  const std::int32_t toward = direction_between_centres(from, target.area);
  suborder.face = toward >= 0 ? toward : member.dir;
  suborder.back = target.dir;
  if (suborder.merged != 0) return;
  auto result = std::make_unique<act::combine_t::outcome_t>();
  result->cell = {member.area.x0, member.area.z0};
  result->dir = member.dir;
  result->target_cell = {target.area.x0, target.area.z0};
  result->target_dir = target.dir;
  suborder.result = std::move(result);
}

// The condition that a merge drops, and ids without a condition record, do not count.
bool merge_carries_conditions(const unit::unit_t& unit) {
  for (std::int32_t id : unit.get_condition_ids())
    if (id != kMergeDroppedCondition && info::find_conditioninf(id) != nullptr) return true;
  return false;
}

// The first member must be the target: the new unit is made from it and on its cell. Nothing is
// changed or written when the unit cannot be made. The members stay in the system here; the caller
// removes them.
std::shared_ptr<unit::unit_t> merge_members(act::action_t& action, system_t& system,
                                            const info::unitinf_t& kind,
                                            const std::vector<std::shared_ptr<unit::unit_t>>& members) {
  const unit::unit_t& target = *members.front();
  const std::shared_ptr<unit::unit_t> made =
      make_from_target(system, kind, {target.area.x0, target.area.z0}, target);
  if (!made) return nullptr;
  std::vector<double> hit_points;
  bool carried_conditions = false;
  for (const std::shared_ptr<unit::unit_t>& member : members) {
    // Dropped before the hit points and conditions are read, so that both reflect the member
    // without it.
    member->remove_condition(kMergeDroppedCondition);
    hit_points.push_back(member->get_raw_hp());
    carried_conditions = carried_conditions || merge_carries_conditions(*member);
  }
  const double hp = merged_hit_points(hit_points);
  made->set_hp(hp, false, made->get_max_hp());
  append_show_hp(action, *made, made->get_hp(), made->get_max_hp(), made->is_in_danger(), 0);
  if (carried_conditions) {
    // Reset first, so that the passive ids read next do not come from old cached values.
    made->reset_caches();
    append_actor_condition(action, made->serial, made->get_passive32_ids(), {}, 1);
  }
  return made;
}

}  // namespace

// Gives at most one partner, as the loop stops at the first unit of the right kind with a side
// byte set and at least 1 hit point. If that unit is not an NPC unit the search still ends, with
// `found` false.
combine_partners_t find_combine_partner(const unit::unit_t& candidate, const info::skillinf_t& record) {
  combine_partners_t partners;
  const system_t* system = candidate.owner != nullptr ? candidate.owner : current_system();
  if (system == nullptr) return partners;
  for (const auto& [serial, unit] : system->units) {
    if (!unit || combine_unit_kind(*unit) != combine_partner_kind(record) || side_byte_b(*unit) == 0 ||
        unit->get_raw_hp() < 1.0)
      continue;
    if (dynamic_cast<unit::npc_unit_t*>(unit.get()) != nullptr) partners.units.push_back(unit);
    break;
  }
  partners.found = partners.units.size() == 1;
  return partners;
}

// Fractions are cut per member, before adding: 10.9 and 5.5 give 15, not 16. The result is at
// least 1, also for an empty list.
double merged_hit_points(std::span<const double> members) {
  double sum = 0.0;
  for (double hp : members) sum += std::floor(hp);
  return std::max(1.0, sum);
}

// Linear from (x0, p0) to (x1, p1) and not clamped: with factors 0, 10, 20, 70 an x of 4 gives 40
// and an x of 12 gives 80. Equal x bounds would divide by zero, so they give p1.
double combine_ramp(const info::skillinf_t& record, double x) {
  const double x0 = record.factors[0];
  const double x1 = record.factors[1];
  const double p0 = record.factors[2];
  const double p1 = record.factors[3];
  const double t = x0 == x1 ? 1.0 : (x - x0) / (x1 - x0);
  return p0 == p1 ? p0 : p0 + (p1 - p0) * t;
}

bool combine_chance(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record,
                    std::int32_t forced) {
  if (side_byte_b(candidate) == 0 || combine_merged_kind(record) == nullptr) return false;
  if (combine_gathers(record)) {
    // Only gathering heeds `forced`: 1 succeeds and any other nonzero value fails, without a roll
    // and without advancing the link.
    if (forced != 0) return forced == 1;
    ai_t* ai = combine_controller_of(user);
    if (ai == nullptr || ai->link_serial < 0) return false;
    const std::uint32_t stamp = user.owner != nullptr ? user.owner->turn.turn_count : 0;
    // The link grows at most once per turn count, however often the chance is asked. From 3, the
    // first question of a new turn makes it 4, and later ones in that turn roll with 4 again. A
    // negative link means there is none.
    if (ai->link_turn != stamp) {
      ++ai->link_serial;
      ai->link_turn = stamp;
    }
    return roll_combine_ramp(record, ai->link_serial);
  }
  const combine_partners_t partners = find_combine_partner(candidate, record);
  if (!partners.found) return false;
  // A candidate that is not an NPC unit combines without a roll; otherwise the combine values of
  // both units are added up for the ramp.
  if (dynamic_cast<unit::npc_unit_t*>(&candidate) == nullptr) return true;
  double x = combine_value_of(candidate);
  for (const std::shared_ptr<unit::unit_t>& partner : partners.units) x += combine_value_of(*partner);
  return roll_combine_ramp(record, x);
}

bool combine_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit || target.unit->owner == nullptr || act == nullptr) return false;
  unit::unit_t& centre = *target.unit;
  const info::unitinf_t* kind = combine_merged_kind(*record);
  if (subject.hit_level < 2 || centre.get_raw_hp() < 1.0 || is_special_unit(centre) ||
      side_byte_b(centre) == 0 || kind == nullptr)
    return false;
  // Looked up anew, since `combine_chance` hands nothing on. All refusals up to here leave the
  // units and the action untouched.
  const combine_partners_t partners = find_combine_partner(centre, *record);
  if (!partners.found) return false;
  system_t& system = *centre.owner;
  // The target goes first because `merge_members` takes the front as its target.
  std::vector<std::shared_ptr<unit::unit_t>> members{target.unit};
  members.insert(members.end(), partners.units.begin(), partners.units.end());

  std::vector<act::combine_t::move_t> moves;
  std::shared_ptr<unit::unit_t> made;
  if (combine_gathers(*record)) {
    for (const std::shared_ptr<unit::unit_t>& member : members)
      if (member.get() != &centre)
        if (auto move = gather_member(system, centre, *member)) moves.push_back(*move);
  } else {
    made = merge_members(*act, system, *kind, members);
    if (!made) return false;
  }

  // Written after the units have moved or merged, so that every suborder carries the complete list
  // of moves. A `merged` of 0 marks a gathering.
  for (const std::shared_ptr<unit::unit_t>& partner : partners.units) {
    auto suborder = std::make_shared<act::combine_t>();
    suborder->partner = partner->serial;
    suborder->target_position = {centre.area.x0, centre.area.z0};
    suborder->target = centre.serial;
    suborder->merged = made ? made->serial : 0;
    suborder->moves = moves;
    fill_combine_motion(*suborder, *partner, centre);
    append_suborder(*act, std::move(suborder));
  }
  auto marker = std::make_shared<act::update_marker_t>(
      centre.serial, static_cast<std::uint8_t>(data::floor_flag_word(data::dungeon_state()) & 0x01));
  marker->shown = 0;
  append_suborder(*act, std::move(marker));
  // Ends the user's link; with -1 the unforced gathering chance fails until the link is set again.
  if (user != nullptr && user->unit)
    if (ai_t* ai = combine_controller_of(*user->unit)) ai->link_serial = -1;

  if (!made) {
    if (members.size() > 1) {
      // Sorted in a copy so that the lines come by rising kind; units of the same kind keep target
      // before partner.
      std::vector<std::shared_ptr<unit::unit_t>> named = members;
      std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return combine_unit_kind(*a) < combine_unit_kind(*b);
      });
      for (const std::shared_ptr<unit::unit_t>& member : named)
        append_show_log_move<6>(*act, unit_line(kCombineMemberMessage, *member));
      append_show_log_move<6>(*act, unit_line(kCombineGatheredMessage, centre));
    }
    return true;
  }
  for (const std::shared_ptr<unit::unit_t>& partner : partners.units)
    append_show_log_move<0>(*act, unit_line(kCombineMemberMessage, *partner));
  append_show_log_move<6>(*act, unit_line(kCombineMergedMessage, *made));
  // Last, because the suborders and lines above still read the members. `members` shares
  // ownership, so each unit outlives its own removal from the map. The map change is noted once
  // both are out.
  for (const std::shared_ptr<unit::unit_t>& member : members) system.units.erase(member->serial);
  unit::note_unit_map_change();
  return true;
}

// Drops the placements of an earlier use, then fails without a system or a player.
bool repos_valet_t::before_compute(const targets_t&) {
  placements.clear();
  system_t* system = world != nullptr ? world : (user != nullptr && user->unit ? user->unit->owner : nullptr);
  if (system == nullptr) return false;
  const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
  if (!player) return false;
  return reposition_companions(placements, *player, *record);
}

// A target without a unit or a placement counts as done, and its subject is left as it was. For
// the others the subject is filled after the move, so it records the new area and facing.
bool repos_valet_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (!target.unit) return true;
  const auto found = placements.find(target.unit->serial);
  if (found == placements.end()) return true;
  unit::unit_t& unit = *target.unit;
  const companion_placement_t& place = found->second;
  unit.dir = place.facing;
  unit::set_area(unit, {place.x, place.z, place.x + (unit.area.x1 - unit.area.x0),
                        place.z + (unit.area.z1 - unit.area.z0)});
  subject.facing = unit.dir;
  subject.area = unit.area;
  subject.hit_level = 2;
  return true;
}

// Stamps every unit with type bit 0x02, whether or not it was given a placement. Without a system
// neither the stamps nor the mark are written.
void repos_valet_t::after_compute(const targets_t&, std::int32_t) {
  system_t* system = world != nullptr ? world : (user != nullptr && user->unit ? user->unit->owner : nullptr);
  if (system == nullptr) return;
  const auto stamp = static_cast<std::int32_t>(system->turn.player_turns);
  for (const auto& [serial, unit] : system->units)
    if (unit && (unit->type & 0x02) != 0) unit->get_controller().history_clear_turn = stamp;
  repositioned_mark(data::dungeon_state_for_write()) = true;
}

}  // namespace velkor::battle::logic
