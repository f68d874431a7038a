/*
 * Moves a skill's user along its facing before the targets are computed. The walk is a rehearsal:
 * it tries a plain path and one that swaps places with companions, puts everybody back and leaves
 * the better result as a plan in the user's entry. The dash moves the unit at once, then updates
 * the act's snapshots, the hugged partner and any companions crowded by the player. Both first
 * refuse a held user, and the helpers above them for positions, holds and restoring areas are
 * shared with other movement code.
 */
#include "battle/logic/movement/move_actions.h"

#include <algorithm>
#include <cstdlib>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle/act/orders/actors/dash_actor.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/properties.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kHeldMessage = 223;

// The far edges are excluded, so an area of four zeros covers no point; the dash relies on this
// when it has no act.
bool area_covers(const grid_rect_t& area, grid_point_t point) {
  return point.x >= area.x0 && point.x < area.x1 && point.z >= area.z0 && point.z < area.z1;
}

grid_point_t step_ahead(grid_point_t a, grid_point_t b) { return {a.x + b.x, a.z + b.z}; }
grid_point_t step_back(grid_point_t a, grid_point_t b) { return {a.x - b.x, a.z - b.z}; }

// A diagonal step counts as one, so moving 3 cells in both x and z is a distance of 3, which
// matches the number of steps walked.
std::int32_t king_distance(grid_point_t a, grid_point_t b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}

bool walker_on_player_side(const unit::unit_t& unit) { return (unit.type & 0xff) != 0; }
std::int32_t own_move_mode(const unit::unit_t& unit) { return unit.type & 0x01; }

// The HP test applies just when `living` is set; otherwise a companion below 1.0 HP covers its
// cells as well.
std::shared_ptr<unit::unit_t> first_companion_covering(system_t& world, grid_point_t point, bool living) {
  std::shared_ptr<unit::unit_t> found;
  for_each_companion(world, [&](const std::shared_ptr<unit::npc_unit_t>& unit) {
    if (!area_covers(unit->area, point) || (living && unit->get_raw_hp() < 1.0)) return false;
    found = unit;
    return true;
  });
  return found;
}

}  // namespace

bool is_special_unit(const unit::unit_t& unit) {
  return (unit::info_byte(unit.info, 70) & 0x02) != 0 || unit.has_condition_19();
}

// Works with doubled centres to stay in whole numbers; the angle is the same. From {0,0,1,1} to
// {2,0,4,2} the vector is (5,1), standing for (2.5,0.5).
std::int32_t direction_between_centres(const grid_rect_t& from, const grid_rect_t& to) {
  const grid_point_t twice{(to.x0 + to.x1) - (from.x0 + from.x1), (to.z0 + to.z1) - (from.z0 + from.z1)};
  if (twice.x == 0 && twice.z == 0) return -1;
  return angle_to_dir(grid_vector_angle(twice));
}

bool is_held(const unit::unit_t& unit) { return !unit.hugged_by.expired(); }

grid_point_t position_of(const unit::unit_t& unit) { return {unit.area.x0, unit.area.z0}; }

bool point_covered_by_unit(system_t& world, grid_point_t point) {
  return first_companion_covering(world, point, false) != nullptr;
}

std::shared_ptr<unit::unit_t> living_unit_at(system_t& world, grid_point_t point) {
  return first_companion_covering(world, point, true);
}

// The first area wins, so calling this again after the unit has moved does not lose the starting
// point.
void position_keeper_t::remember(const std::shared_ptr<unit::unit_t>& unit) {
  if (!unit) return;
  for (const auto& entry : entries_)
    if (entry.first == unit) return;
  entries_.emplace_back(unit, unit->area);
}

// The entries are kept, so the list can still be read afterwards and the destructor sets the same
// areas once more unless forget() was called.
void position_keeper_t::restore() {
  for (auto& [kept, area] : entries_) unit::set_area(*kept, area);
}

// A missing user counts as not held. Without an act the refusal still stands, just without its log
// line.
bool refuse_held_user(action_t& action) {
  const unit::unit_t* user = action.user != nullptr ? action.user->unit.get() : nullptr;
  if (user == nullptr || !is_held(*user)) return false;
  if (action.act != nullptr) {
    bt_message_t text = get_bt_message(kHeldMessage, 0);
    unit::fill_unit_name(text, *user);
    fill_skill_name(text, action.record->id);
    append_show_log_move<3>(*action.act, std::make_shared<const std::string>(to_narrow_text(text).c_str()));
  }
  return true;
}

// The static starts out empty and is installed by assigning to the returned reference. Callers
// test it first, as calling an empty std::function throws.
passed_area_sink_t& passed_area_sink() {
  static passed_area_sink_t sink;
  return sink;
}

bool walk_t::before_compute(const targets_t&) {
  if (refuse_held_user(*this)) return false;
  const std::shared_ptr<unit::unit_t> walker = user->unit;
  system_t& world = *walker->owner;
  const grid_point_t start = position_of(*walker);
  const grid_point_t step = dir_step(static_cast<std::uint32_t>(walker->dir));
  const std::int32_t count = record->params[0];

  // First candidate: straight ahead until a cell is refused, then back off cells covered by a
  // companion, at worst to the start. A count of zero or less gives no steps.
  grid_point_t end = start;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!can_place(*walker, own_move_mode(*walker), step_ahead(end, step))) break;
    end = step_ahead(end, step);
  }
  while (!(end == start) && point_covered_by_unit(world, end)) end = step_back(end, step);

  std::set<displaced_unit_t> displaced;
  {
    // Remembered before anything moves, because comparing with these areas later shows who was
    // displaced.
    position_keeper_t side;
    for (const auto& [serial, unit] : world.units)
      if (unit && walker_on_player_side(*unit)) side.remember(unit);
    // Whatever else the simulation moves goes back as well: a walker off the player's side and
    // the units it exchanged places with.
    position_keeper_t others;
    others.remember(walker);
    for (std::int32_t i = 0; i < count; ++i) {
      const grid_point_t ahead = step_ahead(position_of(*walker), step);
      if (can_place(*walker, 3, ahead)) {
        move_area_to(*walker, ahead);
        continue;
      }
      const std::shared_ptr<unit::unit_t> other = living_unit_at(world, ahead);
      if (!other) break;
      others.remember(other);
      // The companion steps onto the walker's cell first, so that its own body no longer blocks
      // the test. If the walker still cannot enter, for example because of something else there,
      // the swap is undone and the walk ends.
      const grid_rect_t other_area = other->area;
      move_area_to(*other, position_of(*walker));
      if (!can_place(*walker, 3, ahead)) {
        unit::set_area(*other, other_area);
        break;
      }
      move_area_to(*walker, ahead);
    }
    // The swapping path must get strictly further to be chosen. With a companion at x 1 and a
    // walker going from 0 to 2, the plain path may end at 0 while the swap reaches 2 and displaces
    // the companion to 0. The positions must be read before the restore below.
    if (king_distance(position_of(*walker), start) > king_distance(end, start)) {
      end = position_of(*walker);
      for (const auto& [unit, area] : side.entries())
        if (!(position_of(*unit) == grid_point_t{area.x0, area.z0}) && (unit->type & 0x01) == 0)
          displaced.insert({unit->serial, position_of(*unit)});
    }
    side.restore();
  }
  // No progress leaves the entry's existing plan untouched.
  if (end == start) return false;
  auto plan = std::make_shared<walk_plan_t>();
  plan->steps = king_distance(end, start);
  plan->active = true;
  plan->start = start;
  plan->displaced = std::move(displaced);
  user->walk_plan = std::move(plan);
  return true;
}

bool dash_t::before_compute(const targets_t& targets) {
  if (refuse_held_user(*this)) return false;
  const std::shared_ptr<unit::unit_t> dasher = user->unit;
  unit::unit_t& unit = *dasher;
  system_t& world = *unit.owner;
  const std::int32_t width = unit.area.x1 - unit.area.x0;
  const std::int32_t height = unit.area.z1 - unit.area.z0;
  const std::int32_t facing = unit.dir;
  grid_point_t step = dir_step(static_cast<std::uint32_t>(facing));
  std::int32_t count = record->params[0];
  // A negative distance dashes backwards: -2 means two steps against the facing, which itself
  // stays as it was.
  if (count < 0) {
    step = {-step.x, -step.z};
    count = -count;
  }
  const grid_rect_t stop_area = act != nullptr ? act->primary_area : grid_rect_t{0, 0, 0, 0};
  grid_point_t end = position_of(unit);
  for (std::int32_t i = 0; i < count; ++i) {
    const grid_point_t next = step_ahead(end, step);
    // The test uses the corner cell of the next position, and stops before that cell would enter
    // the primary area.
    if (area_covers(stop_area, next) || !can_place(unit, own_move_mode(unit), next)) break;
    end = next;
    if (passed_area_sink())
      passed_area_sink()(world, {next.x, next.z, next.x + width, next.z + height}, false);
  }
  // The result depends on the targets alone, here and at the end, so a dash that did move can
  // still return false.
  if (end == position_of(unit)) return !targets.empty();

  move_area_to(unit, end);
  unit.dir = facing;
  mark_moved(dasher);
  if (act != nullptr) {
    act->user.area = unit.area;
    if (record->params[1] != 0)
      append_suborder(*act, std::make_shared<act::dash_actor_t>(unit.serial, facing, end.x, end.z,
                                                                 (unit.type & 0x01) != 0, unit.serial));
  }
  act::action_t* record_of_act = act;
  hug_follow(unit, [record_of_act](unit::unit_t& moved, const grid_rect_t& old_area) {
    if (record_of_act != nullptr) refresh_snapshot(*record_of_act, moved, old_area);
  });

  if ((unit.type & 0x01) != 0) {
    std::vector<std::shared_ptr<unit::unit_t>> listed;
    visit_each_companion(world, [&](const std::shared_ptr<unit::npc_unit_t>& companion) {
      listed.push_back(companion);
    });
    std::vector<std::shared_ptr<unit::unit_t>> pushed;
    // Moves one companion by one cell per round and starts over, since each move can crowd another
    // cell. If the player lands on B at 5 and C stands at 4, B goes back to 4, and then whichever
    // of B and C is listed first goes on to 3, where can_place allows it. The loop ends when no
    // crowded companion can give way.
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& companion : listed) {
        const grid_point_t at = position_of(*companion);
        const bool crowded = at == position_of(unit) ||
                             std::any_of(listed.begin(), listed.end(), [&](const auto& other) {
                               return other != companion && position_of(*other) == at;
                             });
        // Back means against the actual travel, as `step` was already reversed for a backward
        // dash.
        if (!crowded || !can_place(*companion, 2, step_back(at, step))) continue;
        if (std::find(pushed.begin(), pushed.end(), companion) == pushed.end()) pushed.push_back(companion);
        move_area_to(*companion, step_back(at, step));
        mark_moved(companion);
        if (act != nullptr) act->moved_areas[companion->serial] = companion->area;
        changed = true;
        break;
      }
    }
    // Issued after the loop so that a companion moved several times gets one order, to its final
    // cell.
    if (act != nullptr)
      for (const auto& companion : pushed)
        append_suborder(*act, std::make_shared<act::dash_actor_t>(companion->serial, companion->dir,
                                                                   companion->area.x0, companion->area.z0,
                                                                   false, companion->serial));
  }
  return !targets.empty();
}

}  // namespace velkor::battle::logic
