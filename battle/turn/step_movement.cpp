/*
 * Resolves one step of a unit from the requested direction to the order that presents it. At most
 * one of three passives may change the direction, judged from the place the unit still stands on;
 * then the new area and facing are committed and a move order is filled from them. Chances are
 * drawn from shared rule streams, so adding, dropping or reordering a draw shifts the results of
 * later ones. The last foe found next to the lead unit is remembered between calls.
 */
#include "battle/turn/step_movement.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "battle_records/battle_links.h"
#include "battle_records/bt_config.h"
#include "battle/act/order_pool.h"
#include "battle/core/system.h"
#include "battle/logic/targets/floor_object_tests.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/targets/unit_area_search.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/main/main.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/controllers.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kDisturbedStepPassive = 26;
constexpr std::int32_t kSidestepPassive = 43;
constexpr std::int32_t kThreatAvoidPassive = 166;
// Ids of config entries, not the probabilities themselves; disturb_step looks the values up.
constexpr std::int32_t kMoveProbabilityA = 32;
constexpr std::int32_t kMoveProbabilityB = 33;
constexpr std::size_t kStepDurationOffset = 0x18;
// Inclusive: a unit at distance 4 from the destination is still considered.
constexpr std::int32_t kThreatReach = 4;

bool is_lead_unit(const unit::unit_t& unit) { return (unit.type & 0x01) != 0; }
bool follows_player(const unit::unit_t& unit) { return (unit.type & 0x02) != 0; }
bool is_enemy_side(const unit::unit_t& unit) { return ((unit.type >> 8) & 0xFF) != 0; }

// The remainder of a negative number is negative in C++, hence the added 8: -1 becomes 7, and 8
// becomes 0.
std::int32_t wrap_dir(std::int32_t dir) { return ((dir % 8) + 8) % 8; }

grid_rect_t moved_area(const unit::unit_t& unit, grid_point_t origin) {
  return {origin.x, origin.z, unit::wrapping_add(origin.x, unit.size),
          unit::wrapping_add(origin.z, unit.size)};
}

// A negative direction means no displacement. Directions of 8 or more must be turned into -1 or
// wrapped before the call, as the callers here do.
grid_rect_t stepped_area(const unit::unit_t& unit, const grid_rect_t& from, std::int32_t dir) {
  const grid_point_t step = dir < 0 ? grid_point_t{0, 0} : dir_step(static_cast<std::uint32_t>(dir));
  return moved_area(unit, {unit::wrapping_add(from.x0, step.x), unit::wrapping_add(from.z0, step.z)});
}

grid_point_t origin_of(const grid_rect_t& area) { return {area.x0, area.z0}; }

bool has_continuation(const unit::unit_t& unit) {
  return unit.owner != nullptr && is_dash_running(*unit.owner);
}

std::shared_ptr<unit::player_unit_t> player_of(const unit::unit_t& unit) {
  return unit.owner != nullptr ? unit.owner->get_player() : nullptr;
}

// Gives -1 when the unit has no system, stratum or structure; avoid_threats takes -1 as being in
// no room.
std::int32_t room_at(const unit::unit_t& unit, grid_point_t point) {
  const system_t* world = unit.owner;
  const stratum::floor_structure_t* floor =
      world != nullptr && world->stratum ? world->stratum->structure.get() : nullptr;
  return floor != nullptr ? floor->room_index_at(point) : -1;
}

// Passive 26: the step may turn to a random passable direction, or be lost (false).
bool disturb_step(const unit::unit_t& unit, std::int32_t& d) {
  // A lead unit in a running dash leaves before any draw, so the streams do not advance for it.
  if (is_lead_unit(unit) && has_continuation(unit)) return true;
  // The first chance decides whether the step is disturbed, the second whether a disturbed step is
  // lost. With both at 0.5, half the steps go as asked, a quarter are lost and a quarter look for
  // another direction.
  if (!roll_chance(rule_stream_t::first_move, get_config_real(kMoveProbabilityA, 0.5))) return true;
  if (roll_chance(rule_stream_t::second_move, get_config_real(kMoveProbabilityB, 0.5))) return false;
  // The search starts at a random direction and wraps: a start of 6 tries 6, 7, 0 and so on up to
  // 5. The unit's present facing is skipped, and if nothing is passable the requested direction
  // stands.
  const std::int32_t start = draw_below(rule_stream_t::second_move, 8);
  for (std::int32_t i = 0; i < 8; ++i) {
    const std::int32_t c = (start + i) % 8;
    if (c != unit.dir && can_step_dir(unit, c, 0)) {
      d = c;
      return true;
    }
  }
  return true;
}

bool areas_touch(const grid_rect_t& a, const grid_rect_t& b) { return rect_intersects(widened_area(a, 1), b); }

// Passive 43: a sidestep to one of the two directions beside the requested one.
void sidestep(unit::unit_t& unit, std::int32_t mode, std::int32_t avoid_stoppers, std::int32_t dir,
              std::int32_t& d) {
  // Mode 1 sidesteps without drawing from the first stream; in other modes the step goes as asked
  // half the time.
  if (mode != 1 && !roll_chance(rule_stream_t::first_move, 0.5)) return;
  // Decides which side is tried first: for direction 0, a value of 1 tries 1 and then 7.
  const std::int32_t s = roll_chance(rule_stream_t::second_move, 0.5) ? -1 : 1;
  const std::shared_ptr<unit::player_unit_t> player = follows_player(unit) ? player_of(unit) : nullptr;
  system_t* world = unit.owner;
  const bool check_stoppers =
      avoid_stoppers == 1 && world != nullptr && world->stop_cells && !world->stop_cells->empty();
  for (const std::int32_t c : {wrap_dir(dir + s), wrap_dir(dir - s)}) {
    if (!can_step_dir(unit, c, 0)) continue;
    const grid_rect_t moved = stepped_area(unit, unit.area, c);
    // A unit that follows the player only sidesteps to a place still touching the player. If both
    // sides are refused, the direction is left as it was.
    if (player && !areas_touch(moved, player->area)) continue;
    if (check_stoppers && world->touches_stop(moved)) continue;
    d = c;
    return;
  }
}

// Holds a share of the unit so it stays alive while places are tested; the attack pointer is
// borrowed and not null.
struct threat_t {
  const info::skillinf_t* attack;
  std::shared_ptr<unit::unit_t> unit;
};

std::vector<threat_t> collect_step_threats(const grid_rect_t& dest,
                                           const std::shared_ptr<unit::unit_t>& player,
                                           std::int32_t player_room, system_t& world,
                                           std::int32_t own_room) {
  std::vector<threat_t> threats;
  const auto consider = [&](unit::unit_t& u) {
    if (chebyshev_distance(origin_of(u.area), dest) > kThreatReach) return;
    // When there is a player, the player's room stands in for that of every unit considered, so a
    // mover in another room gets an empty list. Without one, each unit's own room is compared.
    const std::int32_t room = player ? player_room : room_at(u, origin_of(u.area));
    if (room != own_room) return;
    const info::skillinf_t* attack = u.get_normal_attack().skillinf;
    if (attack != nullptr) threats.push_back({attack, u.shared_unit()});
  };
  if (player) consider(*player);
  notify_units_of_step(world, consider);
  return threats;
}

// Puts the unit on the tested place by writing its area directly, because the relation and range
// tests read it from the unit. The area is left there, so the caller must restore it.
bool step_is_threatened(unit::unit_t& unit, const std::vector<threat_t>& threats, grid_point_t point) {
  unit.area = moved_area(unit, point);
  for (const threat_t& threat : threats) {
    const unit::unit_t& v = *threat.unit;
    if (!relation_visible(v, unit, relation_code(*threat.attack))) continue;
    if (in_range(v, unit.area, sight_flag(*threat.attack), unit_scope_cells(v))) return true;
  }
  return false;
}

// Passive 166: an enemy keeps off cells that a unit of the player's room could hit.
void avoid_threats(unit::npc_unit_t& unit, std::int32_t dir, std::int32_t& d) {
  system_t& world = *unit.owner;
  const std::int32_t own_room = room_at(unit, origin_of(unit.area));
  if (own_room == -1) return;
  const grid_rect_t old = unit.area;
  const std::int32_t wanted = dir >= 8 ? -1 : dir;
  const grid_rect_t dest = stepped_area(unit, old, wanted);
  const std::shared_ptr<unit::unit_t> player = player_of(unit);
  const std::int32_t player_room = player ? room_at(*player, origin_of(player->area)) : -1;
  const std::vector<threat_t> threats = collect_step_threats(dest, player, player_room, world, own_room);
  const std::int32_t kind_id = unit.info != nullptr ? unit.info->id : 0;
  const std::int32_t move_mode = unit.info != nullptr ? unit.info->kind : 0;

  bool found = false;
  for (const threat_t& threat : threats) {
    // The wanted place is tested against all the threats, not just this one; if none can hit it,
    // the direction is kept.
    if (!step_is_threatened(unit, threats, origin_of(dest))) continue;
    // An alternative may not lie farther from this point than the wanted place does: the player's
    // corner, or the threat's own when there is no player.
    const grid_point_t ref = origin_of(player ? player->area : threat.unit->area);
    const std::int32_t d0 = chebyshev_distance(ref, dest);
    // Looks one direction to either side, then two: for 0 that is 1 and 7, then 2 and 6. A step in
    // place yields only the same threatened place again, so it stays unchanged.
    for (std::int32_t k = 1; k <= 2 && !found; ++k) {
      std::vector<std::int32_t> candidates;
      for (const std::int32_t s : {1, -1}) {
        const std::int32_t c = wanted < 0 ? -1 : wrap_dir(dir + s * k);
        const grid_rect_t r = stepped_area(unit, old, c);
        if (chebyshev_distance(ref, r) > d0) continue;
        if (!world.can_enter(origin_of(r), kind_id, unit.size, move_mode, true)) continue;
        if (step_is_threatened(unit, threats, origin_of(r))) continue;
        candidates.push_back(c);
      }
      if (candidates.empty()) continue;
      // The unit's own generator is drawn from only when both sides are acceptable.
      if (candidates.size() == 2)
        shuffle_forward(candidates.begin(), candidates.end(), unit.get_ai()->move_rng);
      d = candidates.front();
      found = true;
    }
    if (found) break;
  }
  // Undoes the trial placements; the real move is made later by move_unit_step through set_area.
  unit.area = old;
}

// Checked first on the lead unit's next step, which often spares the walk over all units. Being
// weak, it does not keep a removed foe alive.
std::weak_ptr<unit::unit_t>& last_adjacent_foe() {
  static std::weak_ptr<unit::unit_t> foe;
  return foe;
}

bool foe_next_to(const grid_rect_t& grown, grid_point_t origin, const unit::unit_t& u) {
  // Written as a negated comparison so that a NaN also counts as not alive.
  if (!(u.get_raw_hp() >= 1.0)) return false;
  if (!rect_intersects(u.area, grown)) return false;
  if (u.inactive || u.ai_inactive()) return false;
  return chebyshev_distance(origin, u.area) <= 1;
}

bool skip_always() {
  const auto& skip = battle_links().skip_always;
  return skip && skip();
}

// Something stands next to the lead unit's new place: a floor object that shows, or an awake foe.
bool lead_unit_stops(system_t& world, const grid_rect_t& area) {
  const grid_rect_t grown = widened_area(area, 1);
  const grid_point_t origin = origin_of(area);
  const bool object_near = world.lowers.any_in_rect_if(grown, [&](const unit::lower_t& object) {
    if (logic::is_sense_object(object)) return false;
    if (const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object); trap != nullptr && trap->ext)
      return false;
    return point_distance(object.point, origin) <= 1;
  });
  if (object_near) return true;

  std::weak_ptr<unit::unit_t>& cache = last_adjacent_foe();
  const std::shared_ptr<unit::unit_t> cached = cache.lock();
  if (cached && foe_next_to(grown, origin, *cached)) return true;
  for (const auto& [serial, u] : world.units) {
    // The remembered foe has already failed the test above, so it is not tested twice.
    if (!u || !is_enemy_side(*u) || u == cached) continue;
    if (!foe_next_to(grown, origin, *u)) continue;
    cache = u;
    return true;
  }
  cache.reset();
  return false;
}

}  // namespace

bool move_unit_step(act::orders_t& orders, unit::unit_t& unit, std::int32_t mode,
                    std::int32_t avoid_stoppers, std::int32_t dir, bool forced) {
  std::int32_t d = dir;
  // The branches exclude each other, so one passive at most acts. A forced step passes over
  // passive 26 but can still be changed by one of the others.
  if (unit.has_passive(kDisturbedStepPassive) && !forced) {
    // A lost step returns before the area, the facing or the orders are touched.
    if (!disturb_step(unit, d)) return true;
  } else if (unit.has_passive(kSidestepPassive) && mode != 2) {
    sidestep(unit, mode, avoid_stoppers, dir, d);
  } else if (is_enemy_side(unit) && avoid_stoppers == 0 && unit.has_passive(kThreatAvoidPassive) &&
             unit.owner != nullptr) {
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) avoid_threats(*npc, dir, d);
  }

  const bool in_place = d < 0 || d >= 8;
  // Must come before the order is filled: its destination and the lead unit's stop test both read
  // the new area.
  unit::set_area(unit, stepped_area(unit, unit.area, in_place ? -1 : d));
  unit.dir = d;

  auto order = act::make_pooled_order<act::move_t>();
  order->unit = unit.serial;
  order->dest = {unit.area.x0, unit.area.z0};
  order->dir = d;
  const std::int32_t duration = unit::info_int(unit.info, kStepDurationOffset);
  // A stored 15 becomes 0.5. Zero gives NaN instead of 0.0, and since NaN never compares equal,
  // even to itself, it has to be recognised with std::isnan.
  order->duration = duration != 0 ? duration / 30.0 : std::numeric_limits<double>::quiet_NaN();
  order->sets_pace = is_lead_unit(unit) ? 1 : 0;
  order->follows = follows_player(unit) ? 1 : 0;
  if (!is_lead_unit(unit)) {
    order->speed = mode != 0 ? 1 : 0;
  } else {
    order->regard = unit.serial;
    if (!skip_always() && unit.owner != nullptr)
      order->hold = lead_unit_stops(*unit.owner, unit.area) ? 1 : 0;
    // A running dash overrides the hold worked out just above, so this has to stay after it.
    if (has_continuation(unit)) {
      order->hold = 0;
      order->speed = 2;
    }
  }
  orders.push_back(std::move(order));
  return true;
}

}  // namespace velkor::battle::logic
