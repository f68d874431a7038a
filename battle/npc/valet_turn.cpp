/*
 * Plays one call of a companion's turn: it leaves shared cells, follows the unit ahead of it, uses
 * skills and shifts to a better cell beside its leader. run_valet_turn fills a valet_context_t,
 * and valet_turn_t::run takes the steps in a fixed order over it. The first step that returns
 * non-zero ends the turn; a move reports -1, a skill passes on its own result. The steps talk
 * through the context's flags, so their order counts: unstack resets free_to_move,
 * decide_to_follow sets far and stayed, and skills sets the final_skill that the last two steps
 * read.
 */
#include "battle/npc/valet_turn.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "battle/core/turn_memory.h"
#include "battle/core/unit_kinds.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/effect_ranking.h"
#include "battle/npc/enemy_pursuit.h"
#include "battle/npc/npc_floor.h"
#include "battle/npc/npc_skill_use.h"
#include "battle/npc/step_candidates.h"
#include "battle/npc/valet_context.h"
#include "battle/npc/warp_targets.h"
#include "battle/turn/player_commands.h"
#include "battle/turn/scope_stack.h"
#include "battle/turn/step_movement.h"
#include "battle/turn/turn_order.h"
#include "battle/unit/properties.h"
#include "battle/unit/valet.h"
#include "battle/logic/targets/grid_step_tests.h"
#include "data/sections/reserves.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::npc {
namespace {

// History cells looked at per unit of the chain. Cells already filed for another unit use up the
// count too.
constexpr std::int32_t kTrailCells = 6;
constexpr std::int32_t kAllyRange = 5;
constexpr std::int32_t kAllyRelation = 1;
constexpr std::int32_t kReachRelation = 8;

bool is_companion(const unit::unit_t& unit) { return (unit.type & 0x02) != 0 && is_companion_kind(unit); }

// `previous_unit`: the companion order walked back from the unit, else the player.
std::shared_ptr<unit::unit_t> previous_unit(const unit::unit_t& unit, bool player_alive, bool alive) {
  // The static_cast relies on is_companion_kind holding for valet_unit_t objects alone. Any other
  // unit gives null, which also ends the walk along the order in make_way.
  const auto* chained = is_companion_kind(unit) ? static_cast<const unit::valet_unit_t*>(&unit) : nullptr;
  return chained != nullptr ? chained->chain_prev(player_alive, alive) : nullptr;
}

// Distance in steps when a diagonal costs one: from (0,0) to (3,1) it is 3, where manhattan gives
// 4.
std::int32_t chebyshev(grid_point_t a, grid_point_t b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.z - b.z));
}
std::int32_t manhattan(grid_point_t a, grid_point_t b) { return std::abs(a.x - b.x) + std::abs(a.z - b.z); }

// One ring of cells more on each side; the ends stay exclusive, so the single cell {4,4,5,5}
// becomes the 3 by 3 block {3,3,6,6}.
grid_rect_t grown(const grid_rect_t& area) { return {area.x0 - 1, area.z0 - 1, area.x1 + 1, area.z1 + 1}; }
bool contains(const grid_rect_t& area, grid_point_t point) {
  return point.x >= area.x0 && point.x < area.x1 && point.z >= area.z0 && point.z < area.z1;
}
// With exclusive ends, areas that share just an edge do not overlap: {0,0,1,1} and {1,0,2,1} give
// false. Callers grow one side first to ask for touching.
bool overlap(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}
// Takes a direction from 0 to 7. The cast would turn -1 into a huge index, so callers rule out -1
// beforehand.
grid_point_t step_from(grid_point_t point, std::int32_t dir) {
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(dir));
  return {point.x + step.x, point.z + step.z};
}

bool time_stopped(const system_t& world) { return world.conditions.stw != nullptr; }

// A corridor cell under the area's origin: the cells where two one-cell units only meet
// across a row or a column.
bool on_open_cell(const unit::unit_t& unit) {
  const stratum::floor_structure_t* floor = floor_of(unit);
  return floor != nullptr && floor->is_open_cell(area_origin(unit.area));
}

// On an open cell two one-cell units must share a row or column at distance 1, so diagonal
// neighbours do not count, nor do units on the same cell. Otherwise touching or overlapping areas
// suffice: units at (3,3) and (4,4) are next to each other here but not with `open` set.
bool next_to(const unit::unit_t& a, const unit::unit_t& b, bool open) {
  if (open && a.size == 1 && b.size == 1) {
    const grid_point_t pa = area_origin(a.area), pb = area_origin(b.area);
    return (pa.x == pb.x || pa.z == pb.z) && chebyshev(pa, pb) == 1;
  }
  return overlap(grown(a.area), b.area);
}

// Moves the unit's area for a test and puts it back on every path.
class area_probe_t {
 public:
  // saved_ is initialised before the body overwrites the area, so the destructor brings back the
  // area as it was when the probe began. Tests that read unit.area see the moved one in between.
  area_probe_t(unit::unit_t& unit, const grid_rect_t& area) : unit_(unit), saved_(unit.area) {
    unit.area = area;
  }
  ~area_probe_t() { unit_.area = saved_; }
  // A copy would write the saved area back a second time, possibly after the unit has really
  // moved.
  area_probe_t(const area_probe_t&) = delete;
  area_probe_t& operator=(const area_probe_t&) = delete;

 private:
  unit::unit_t& unit_;
  grid_rect_t saved_;
};

// Holds a reference to the context, which must outlive it. Each step with an integer result
// returns 0 to let run go on.
class valet_turn_t {
 public:
  explicit valet_turn_t(valet_context_t& context) : c_(context) {}
  std::int32_t run();

 private:
  void work_out();
  bool follow_warp();
  std::int32_t unstack();
  std::int32_t step_off_shared_cell();
  bool decide_to_follow();
  std::int32_t follow_trails();
  std::int32_t skills();
  std::int32_t position();
  std::int32_t final_movement();
  std::int32_t last_skill();
  std::span<const std::int32_t> step_directions() const;

  valet_context_t& c_;
  // free_to_move as it was before unstack or a due warp changed it; run falls back on it from
  // phase 2 on.
  bool free_before_unstacking_ = false;
};

// The companion's skill use under a scope of the scope stack: the command scope, or one opened
// with its queued ids. A use copies the position memory's counters into the stamps.
std::int32_t skill_with_scope(valet_context_t& context, logic::warpable_t& warp, std::int32_t direction,
                              bool command_scope) {
  // Kept in a local so that the scope record is held until the skill use has returned.
  std::shared_ptr<turn::scope_record_t> scope;
  if (command_scope) {
    scope = turn::acquire_command_scope();
  } else {
    scope = turn::open_id_scope({});
    scope->ids.assign(context.ai.queued_ids.begin(), context.ai.queued_ids.end());
  }
  relocation_slot_t none;
  const std::int32_t result = use_npc_skill(context.orders, context.action, context.unit, context.player,
                                            context.mode, warp, context.blind, none, direction, 2);
  // Once a skill has gone off, the stamps equal the counters, and follow_warp sees no new warp
  // until a counter changes again. A failed use leaves the stamps alone, so the warp stays due.
  if (result != 0) {
    context.ai.reaction_stamp = data::reserves().fourth_value;
    context.ai.reaction_stamp_alt = data::reserves().fifth_value;
  }
  return result;
}

void valet_turn_t::work_out() {
  unit::unit_t& unit = c_.unit;
  c_.held = logic::hug_linked(unit);
  // Four conditions must all hold: the caller allows moves, no hug, not phase 1, and the unit
  // itself may move. free_to_move below asks for a zero controller mark on top.
  c_.can_move_now = c_.allow_move && !c_.held && c_.phase != 1 && logic::may_move(unit);
  c_.mark = unit.get_controller_mark();
  c_.free_to_move = c_.can_move_now && c_.mark == 0;
  const unit::vision_t vision = unit.get_vision();
  c_.blind = vision.see_all;
  c_.scope = {vision.range, vision.see_all};
  c_.leader = previous_unit(unit, false, true);
  // c_.leader keeps ownership while the raw pointer is used. With neither a leader nor a player
  // the pointer is null, which the steps below have to allow for.
  c_.leader_unit = c_.leader ? c_.leader.get() : c_.player;
  // follow_cell survives only while the leader still stands on it; as soon as the leader is
  // elsewhere it is cleared, and later turns start without it.
  if (c_.leader_unit != nullptr &&
      c_.ai.follow_cell == static_cast<logic::cell_t>(to_grid_no(area_origin(c_.leader_unit->area)))) {
    c_.on_leader_cell = true;
  } else {
    c_.ai.follow_cell = logic::kNoCell;
  }
  c_.open = on_open_cell(unit);
  c_.next_to_leader = c_.leader_unit != nullptr && next_to(*c_.leader_unit, unit, c_.open);
  std::vector<std::shared_ptr<unit::unit_t>> below;
  logic::collect_units_on_cell(c_.world, unit, below);
  // Reversed, so unstack deals with the units in the opposite order to the one they were collected
  // in.
  c_.stacked.assign(below.rbegin(), below.rend());
  const bool player_listed = std::any_of(c_.stacked.begin(), c_.stacked.end(),
                                         [this](const auto& other) { return other.get() == c_.player; });
  // The player joins the list at the end when it shares the companion's origin cell but was not
  // collected, and is never entered twice.
  if (c_.player != nullptr && c_.player != &unit && !player_listed &&
      area_origin(c_.player->area) == area_origin(unit.area))
    c_.stacked.push_back(c_.player->shared_unit());
  // The level passed to can_step_dir when leaving a shared cell; position uses steplevel2, which
  // run sets.
  c_.steplevel = c_.mode == 2 ? 3 : 2;
  c_.room = room_at(unit, area_origin(unit.area));
}

// False when the turn ends here (phase 3 without a warp to follow).
bool valet_turn_t::follow_warp() {
  const data::reserves_t& memory = data::reserves();
  // In phase 3 the companion acts solely to go after another companion ahead of it: on the first
  // pass, with a counter it has not yet answered, and with that companion's id in the pair map.
  // Walking is switched off, leaving the warp skill.
  if (c_.phase == 3) {
    if (!c_.first_pass || c_.valet_flag) return false;
    const std::shared_ptr<unit::unit_t> pet = previous_unit(c_.unit, true, true);
    if (!pet || !is_companion(*pet) || memory.fifth_value == c_.ai.reaction_stamp_alt) return false;
    if (pet->info == nullptr || memory.pair_map.count(pet->info->id) == 0) return false;
    c_.warp_due = true;
    c_.pet = pet;
    c_.can_move_now = false;
    c_.free_to_move = false;
  } else {
    c_.warp_due = !c_.valet_flag && memory.flag && memory.fourth_value != c_.ai.reaction_stamp;
  }
  // A hug cancels the warp but not the turn. In phase 3, skills then stops at its own test for a
  // missing warp.
  if (c_.held) {
    c_.warp_due = false;
    c_.pet.reset();
  }
  return true;
}

// Picks a free neighbouring cell by how many of three units it lies beside: the player, the
// previous unit and the second unit of the chain. Returns 0 when no direction can be stepped.
std::int32_t valet_turn_t::step_off_shared_cell() {
  unit::unit_t& unit = c_.unit;
  const grid_point_t origin = area_origin(unit.area);
  const grid_point_t player_at = c_.player != nullptr ? area_origin(c_.player->area) : kInvalidPoint;
  const std::shared_ptr<unit::unit_t> before = previous_unit(unit, true, true);
  // The reference cast throws for any other type; run_valet_turn has already made sure that the
  // unit is a valet_unit_t.
  const unit::unit_chain_t chain = dynamic_cast<unit::valet_unit_t&>(unit).get_chain();
  const unit::unit_t* first_of_chain = chain.units.size() > 1 ? chain.units[1].get() : nullptr;
  // Sorted with the highest score first, so a cell beside two of the units is tried before a cell
  // beside one. A unit that fills two of the roles counts twice.
  std::map<std::int32_t, std::vector<std::int32_t>, std::greater<>> groups;
  for (std::int32_t d = 0; d < 8; ++d) {
    if (!logic::can_step_dir(unit, d, c_.steplevel)) continue;
    const grid_point_t cell = step_from(origin, d);
    std::int32_t score = 0;
    if (c_.player != nullptr && chebyshev(cell, player_at) <= 1) ++score;
    if (before && contains(grown(before->area), cell)) ++score;
    if (first_of_chain != nullptr && contains(grown(first_of_chain->area), cell)) ++score;
    groups[score].push_back(d);
  }
  const bool player_orthogonal = c_.player != nullptr && c_.player->dir >= 0 && c_.player->dir < 8 &&
                                 c_.player->dir % 2 == 0;
  for (auto& [score, directions] : groups) {
    // A lone direction is not shuffled, which also spares the generator a draw.
    if (directions.size() >= 2) shuffle_forward(directions.begin(), directions.end(), c_.ai.move_rng);
    // Odd directions are the diagonals and come first, keeping their shuffled order; a player
    // facing straight turns the list round. For example 4, 1, 6, 3 becomes 1, 3, 4, 6 and,
    // reversed, 6, 4, 3, 1, so a straight step wins.
    std::stable_partition(directions.begin(), directions.end(), [](std::int32_t d) { return d % 2 == 1; });
    if (player_orthogonal) std::reverse(directions.begin(), directions.end());
    // Every direction filed has passed can_step_dir, so the first one is taken at once.
    for (std::int32_t d : directions) {
      logic::move_unit_step(c_.orders, unit, c_.mode, 0, d, false);
      return -1;
    }
  }
  return 0;
}

std::int32_t valet_turn_t::unstack() {
  // Must be read before free_to_move is reset below, since that reset drops the condition on the
  // mark.
  free_before_unstacking_ = c_.free_to_move;
  for (const std::shared_ptr<unit::unit_t>& object : c_.stacked)
    if (const std::int32_t result = make_way(c_, *object, true)) return result;
  if (c_.leader_unit != nullptr && area_origin(c_.leader_unit->area) != area_origin(c_.unit.area))
    if (const std::int32_t result = make_way(c_, *c_.leader_unit, false)) return result;
  // Has to follow the make_way calls, which may clear can_move_now. The mark no longer counts
  // here; run applies it again after the trails.
  c_.free_to_move = c_.can_move_now;
  if (c_.stacked.empty()) return 0;
  return step_off_shared_cell();
}

// True sends the turn on to follow_trails. False leaves a reason behind for the later steps:
// stayed beside the leader, or far from it.
bool valet_turn_t::decide_to_follow() {
  if (c_.next_to_leader || c_.phase == 1) {
    const logic::log_t* led =
        c_.leader_unit != nullptr ? unit::existing_controller(*c_.leader_unit) : nullptr;
    const bool leader_moved = led != nullptr && led->moved;
    // Beside the leader, the companion follows only if the leader has moved or someone shares its
    // cell, and in mode 2 not at all.
    if ((c_.stacked.empty() && !leader_moved) || c_.mode == 2) {
      c_.stayed = true;
      return false;
    }
    return true;
  }
  const bool near_enough = c_.leader_unit != nullptr &&
                           chebyshev(area_origin(c_.unit.area), area_origin(c_.leader_unit->area)) <= 2;
  // Within two cells, diagonals counting one, a negative mark does not make the leader count as
  // far; a blind companion is put down as far at any distance.
  if ((c_.mark < 0 && !near_enough) || c_.blind) {
    c_.far = true;
    return false;
  }
  return true;
}

std::int32_t valet_turn_t::follow_trails() {
  unit::npc_unit_t& unit = c_.unit;
  const bool in_room = c_.room >= 0;
  const bool reach = in_room && enemy_in_attack_reach(unit, unit.get_vision());
  if (c_.leader_unit == nullptr) return 0;
  const bool on_its_cell = area_origin(c_.leader_unit->area) == area_origin(unit.area);
  // Already beside the leader, with an enemy in reach or the leader still on the remembered cell,
  // there is nothing to gain from walking its trail.
  if ((reach || c_.on_leader_cell) && !on_its_cell && next_to(*c_.leader_unit, unit, c_.open)) return 0;
  using trail_map_t = std::multimap<std::int32_t, logic::cell_t>;
  trail_map_t others, players;
  // Shared by the whole walk: a cell that several units crossed is filed once, under the unit met
  // first.
  std::set<logic::cell_t> filed;
  const grid_point_t origin = area_origin(unit.area);
  std::shared_ptr<unit::unit_t> walker = c_.leader_unit->shared_unit();
  // A unit met for the second time ends the walk, so a chain that closes on itself cannot loop
  // forever.
  std::set<const unit::unit_t*> walked;
  while (walker && walked.insert(walker.get()).second) {
    if (walker.get() != &unit) {
      if (const logic::log_t* controller = unit::existing_controller(*walker)) {
        std::int32_t taken = 0;
        for (logic::cell_t cell : controller->history) {
          if (taken++ == kTrailCells) break;
          if (!filed.insert(cell).second) continue;
          const grid_point_t point = logic::cell_point(cell);
          if (point == kInvalidPoint) continue;
          // The way from the companion to the cell plus the way from the cell to the unit that
          // left it. With the companion at (0,0) and the unit at (4,0), cell (2,0) gets 2 + 2 = 4
          // and cell (2,3) gets 3 + 3 = 6, so the detour is tried later.
          const std::int32_t key = chebyshev(point, origin) + chebyshev(point, area_origin(walker->area));
          ((walker->type & 0x01) != 0 ? players : others).emplace(key, cell);
        }
      }
    }
    const auto* chained = dynamic_cast<const unit::has_unit_chain_t*>(walker.get());
    walker = chained != nullptr ? chained->chain_next(true) : nullptr;
  }
  // Trails of units without type bit 0x01 are used up before those with it, even when the latter
  // have smaller keys.
  for (const trail_map_t* trails : {&others, &players}) {
    // upper_bound jumps to the next distinct key, after the inner loop has tried all cells filed
    // under this one.
    for (auto at = trails->begin(); at != trails->end(); at = trails->upper_bound(at->first)) {
      const auto [first, last] = trails->equal_range(at->first);
      for (auto entry = first; entry != last; ++entry) {
        const grid_point_t point = logic::cell_point(entry->second);
        // While an enemy is in reach, cells the unit could not enter are passed over instead of
        // being walked towards.
        if (reach && unit.info != nullptr &&
            !c_.world.can_enter(point, unit.info->id, unit.size, unit.info->kind, false))
          continue;
        if (step_toward_area(c_.orders, unit, c_.mode, 0, 0, cell_area(point)) == 1) return -1;
      }
    }
  }
  return 0;
}

std::int32_t valet_turn_t::skills() {
  // A far leader is approached before any skill is tried, and without letting the approach use
  // one.
  if (c_.far && c_.free_to_move && c_.phase >= 2 && !c_.next_to_leader && !c_.blind)
    if (const std::int32_t result = approach_leader(c_, false)) return result;
  const bool call = c_.warp_due && c_.stacked.empty();
  // Before phase 2 a skill needs an occasion: a warp that is due, the leader alongside, or an
  // enemy in reach.
  if (c_.phase < 2 && !call && !c_.next_to_leader && !enemy_in_attack_reach(c_.unit, c_.unit.get_vision()))
    return 0;
  const bool waited_out = (!c_.first_pass || c_.mode == 2) && c_.ai.waited;
  if (waited_out || (c_.phase == 3 && !c_.warp_due) || time_stopped(c_.world) || c_.unit.has_passive(161))
    return 0;
  // Set before the remaining tests, so a return just below still leaves last_skill a chance after
  // the movement steps. It is cleared again when the attempts here come to nothing.
  c_.final_skill = true;
  if (!c_.stacked.empty() || c_.phase < 1 || !logic::may_act(c_.unit)) return 0;
  logic::warpable_t warp;
  // The warp goes to the companion found in phase 3, or before phase 2 to the player's remembered
  // cell; in the other cases it stays unaimed.
  if (c_.pet)
    aim_warp_at_unit(warp, c_.unit, *c_.pet);
  else if (c_.phase < 2 && call && c_.player != nullptr)
    aim_warp_at_remembered_cell(warp, c_.unit, *c_.player);
  std::int32_t result = skill_with_scope(c_, warp, -1, c_.warp_due);
  const std::uint32_t turn = c_.world.turn.turn_count;
  // A direction noted on the turn just before gets a second attempt in phase 2: noted on turn 41,
  // it counts on turn 42 and has lapsed on 43.
  if (result == 0 && c_.phase == 2 && c_.ai.targeted_dir != -1 && c_.ai.targeted_turn + 1 == turn) {
    logic::warpable_t plain;
    result = skill_with_scope(c_, plain, c_.ai.targeted_dir, true);
  }
  if (result == 0) c_.final_skill = false;
  return result;
}

std::span<const std::int32_t> valet_turn_t::step_directions() const {
  // Static storage, because the returned span only points at the array. Outside a room the
  // diagonals are left out.
  static constexpr std::int32_t kEight[] = {0, 1, 2, 3, 4, 5, 6, 7};
  static constexpr std::int32_t kStraight[] = {0, 2, 4, 6};
  if (c_.room >= 0) return kEight;
  return kStraight;
}

// Two passes: first a step that brings a unit of kAllyRelation within range, then a step away from
// enemies. Both keep the companion beside its leader, which run has checked is not null.
std::int32_t valet_turn_t::position() {
  unit::npc_unit_t& unit = c_.unit;
  const unit::unit_t& leader = *c_.leader_unit;
  const bool anchored = unit.has_passive(52) || time_stopped(c_.world);
  const bool ranks_by_distance = (unit::info_byte(unit.info, 0x46) & 0x10) != 0;
  const grid_point_t origin = area_origin(unit.area);
  const auto* command = c_.player != nullptr ? c_.player->pc.get() : nullptr;
  const bool waits = command != nullptr && (command->command == logic::kWaitCommand ||
                                            command->command_arg != nullptr);
  const logic::margin_t range{kAllyRange, true};
  // Works from the unit's present area. Under an area_probe_t it therefore answers for the
  // neighbouring cell, which is how the first pass tests each step.
  auto ally_near = [&] {
    const auto cells = turn_memory_of(unit.owner).cell_lists.lend();
    logic::unit_scope_cells_into(*cells, unit);
    return logic::find_unit_in_range(unit, kAllyRelation, false, *cells, &range, false) != nullptr;
  };
  // Skipped if such a unit is already near, since a step could then only match what the companion
  // has.
  if (!anchored && !(c_.stayed && c_.mode == 2) && !waits && !ally_near()) {
    std::vector<valet_entry_t> kept;
    for (std::int32_t d : step_directions()) {
      if (!logic::can_step_dir(unit, d, c_.steplevel2)) continue;
      const grid_point_t cell = step_from(origin, d);
      if (!contains(grown(leader.area), cell)) continue;
      bool near = false;
      {
        // The inner block ends the probe before the direction is filed, so the unit is back on its
        // own area when a step is ordered.
        const area_probe_t probe(unit, shifted_area(unit.area, dir_step(static_cast<std::uint32_t>(d))));
        near = ally_near();
      }
      if (near) kept.push_back({d, valet_entry_t{}.min_distance_sq, float(cell.x), float(cell.z)});
    }
    if (ranks_by_distance) {
      if (pick_farthest_from_enemies(c_, kept)) return -1;
    } else {
      // Without the ranking bit the candidates are equal, so chance sets the order and the first
      // step that succeeds ends the turn.
      shuffle_forward(kept.begin(), kept.end(), c_.ai.move_rng);
      for (const valet_entry_t& entry : kept) {
        const grid_point_t cell{static_cast<std::int32_t>(entry.x), static_cast<std::int32_t>(entry.y)};
        if (step_toward_area(c_.orders, unit, c_.mode, 0, 0, cell_area(cell)) == 1) return -1;
      }
    }
  }
  // The second pass is for units that are anchored, rank by distance or share their cell; the
  // others are content where they stand.
  if (!anchored && !ranks_by_distance && c_.stacked.empty()) return 0;
  std::vector<valet_entry_t> entries;
  for (std::int32_t d : step_directions()) {
    const grid_rect_t moved = shifted_area(unit.area, dir_step(static_cast<std::uint32_t>(d)));
    // The moved area must touch the leader's without covering it. With the leader on (5,5), a move
    // to (4,4) passes, while a move onto (5,5) is dropped.
    if (!overlap(grown(moved), leader.area) || overlap(moved, leader.area)) continue;
    if (!logic::can_step_dir(unit, d, c_.steplevel2)) continue;
    const grid_point_t cell = area_origin(moved);
    entries.push_back({d, valet_entry_t{}.min_distance_sq, float(cell.x), float(cell.z)});
  }
  // The own cell competes as direction -1. If it lies farthest from the enemies, the companion
  // stays and the step reports 0.
  entries.push_back({-1, valet_entry_t{}.min_distance_sq, float(origin.x), float(origin.z)});
  return pick_farthest_from_enemies(c_, entries) ? -1 : 0;
}

std::int32_t valet_turn_t::final_movement() {
  if (!c_.free_to_move || c_.phase < 2 || c_.next_to_leader) return 0;
  // On an open cell a sighted companion makes no further approach. Elsewhere the approach may use
  // a skill, provided skills left final_skill set.
  if (!c_.blind) return c_.open ? 0 : approach_leader(c_, c_.final_skill);
  // A blind companion cannot aim for the leader; it tries the collected steps, beginning with the
  // direction it faces.
  const step_candidates_loan_t candidates = collect_step_candidates(c_.unit);
  put_direction_first(*candidates, c_.unit.dir);
  return try_step_candidates_by_mode(c_.orders, c_.unit, c_.mode, 0, *candidates) ? -1 : 0;
}

std::int32_t valet_turn_t::last_skill() {
  if (!c_.final_skill || c_.phase < 1 || !logic::may_act(c_.unit)) return 0;
  logic::warpable_t plain;
  return skill_with_scope(c_, plain, -1, false);
}

// Control flow of the turn. An early return of 0 means that the companion does nothing at all, not
// even the last skill.
std::int32_t valet_turn_t::run() {
  work_out();
  if (!follow_warp()) return 0;
  c_.steplevel2 = c_.mode == 2 || c_.warp_due ? 3 : 0;
  // A due warp with nobody on the cell, or a hug, skips unstacking and trails and goes straight to
  // the mark and the skills.
  const bool straight_to_mark = (c_.stacked.empty() && c_.warp_due) || c_.held;
  free_before_unstacking_ = c_.free_to_move;
  if (straight_to_mark) {
    c_.free_to_move = false;
  } else {
    if (const std::int32_t result = unstack()) return result;
    if (decide_to_follow())
      if (const std::int32_t result = follow_trails()) return result;
  }
  // unstack reset free_to_move without looking at the mark, so the mark is read afresh and applied
  // here: above zero it forbids walking, below zero it ends the turn.
  c_.mark = c_.unit.get_controller_mark();
  if (c_.mark > 0) c_.free_to_move = false;
  if (c_.mark < 0) return 0;
  if (const std::int32_t result = skills()) return result;
  bool positioning = c_.free_to_move;
  if (!positioning) {
    // Restores movement that was withheld for a skill which then did nothing: with a warp due in
    // phase 2, free_to_move was cleared, yet the value saved earlier still lets the companion take
    // position. Before phase 2, a shared cell is the one reason to move.
    if (c_.phase >= 2)
      positioning = free_before_unstacking_;
    else
      positioning = c_.can_move_now && !c_.stacked.empty();
  }
  if (positioning && !c_.blind && c_.next_to_leader && c_.leader_unit != nullptr) {
    if (const std::int32_t result = position()) return result;
  }
  if (positioning)
    if (const std::int32_t result = final_movement()) return result;
  return last_skill();
}

}  // namespace

std::int32_t make_way(valet_context_t& context, unit::unit_t& other, bool on_my_cell) {
  unit::unit_t& unit = context.unit;
  const grid_point_t origin = area_origin(unit.area);
  const grid_point_t other_origin = area_origin(other.area);
  // Areas that touch without sharing an origin need no step, so long as the companion could move
  // later anyway.
  if (context.can_move_now && other_origin != origin && turn::areas_touch(unit, other)) return 0;
  const logic::log_t* controller = unit::existing_controller(other);
  if (controller == nullptr || !controller->moved || controller->history.empty()) return 0;
  const logic::cell_t current = static_cast<logic::cell_t>(to_grid_no(other_origin));
  logic::cell_t skip = logic::kNoCell;
  // The other unit's present cell is no goal, as the companion wants a cell it left. On a shared
  // cell it is skipped only if the history starts with it and holds a second entry; a single entry
  // remains usable.
  if (other_origin != origin)
    skip = current;
  else if (controller->history.size() >= 2 && controller->history.front() == current)
    skip = current;
  // With history B, A and the other unit on B, the goal is A; if the companion stands on B too, it
  // leaves by the way the other came.
  const auto found = std::find_if(controller->history.begin(), controller->history.end(),
                                  [skip](logic::cell_t cell) { return cell != skip; });
  if (found == controller->history.end()) return 0;
  const grid_point_t c = logic::cell_point(*found);
  // The goal must lie within one step of the companion; an older trail farther off is ignored.
  if (c == kInvalidPoint || !contains(grown(unit.area), c)) return 0;
  const std::int32_t d = vector_direction(c.x - origin.x, c.z - origin.z);
  if (d == -1) {
    // Clearing this also takes free_to_move away, because unstack copies it after the calls.
    if (turn::areas_touch(unit, other) && context.mode == 2 && context.ai.waited)
      context.can_move_now = false;
    return 0;
  }
  if (!logic::can_step_dir(unit, d, context.steplevel)) return 0;
  // Mode 1 drops to mode 0 when the goal is beside the other unit, so the step loses nothing by
  // it.
  const std::int32_t m = context.mode == 1 && contains(grown(other.area), c) ? 0 : context.mode;
  if (on_my_cell && !context.open) {
    std::vector<std::shared_ptr<unit::unit_t>> chain;
    std::shared_ptr<unit::unit_t> next = previous_unit(unit, true, true);
    // Collects the units ahead, including the first that is no companion, which becomes the far
    // end. The size test stops a chain that runs in a circle.
    while (next) {
      chain.push_back(next);
      if ((next->type & 0x02) == 0 || !is_companion(*next)) break;
      if (chain.size() > context.world.units.size()) break;
      next = previous_unit(*next, true, true);
    }
    if (!chain.empty()) {
      const grid_point_t far_end = area_origin(chain.back()->area);
      // From the far end inwards, looks for a companion that could itself use the goal cell to get
      // closer to the far end, and turns aside for it. With the far end on (0,0), the goal on
      // (2,0) and the link on (3,0), the goal is one step from the link and 2 is less than 3, so
      // it is left free.
      for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const unit::unit_t& link = **at;
        const grid_point_t link_origin = area_origin(link.area);
        if (!is_companion(link) || !logic::may_move(link) || chebyshev(c, link_origin) > 1) continue;
        if (manhattan(far_end, c) >= manhattan(far_end, link_origin)) continue;
        // Turns away from d by one, two, then three places, trying the side that ends nearer to
        // the link first; on a tie the negative turn goes first.
        for (std::int32_t k = 1; k <= 3; ++k) {
          std::int32_t first = rotate_dir(d, -k), second = rotate_dir(d, k);
          const std::int32_t after_first = manhattan(step_from(origin, first), link_origin);
          if (manhattan(step_from(origin, second), link_origin) < after_first)
            std::swap(first, second);
          for (std::int32_t direction : {first, second}) {
            if (!logic::can_step_dir(unit, direction, context.steplevel)) continue;
            logic::move_unit_step(context.orders, unit, m, 0, direction, true);
            return -1;
          }
        }
      }
    }
  }
  logic::move_unit_step(context.orders, unit, m, 0, d, true);
  return -1;
}

std::int32_t approach_leader(valet_context_t& context, bool allow_skill) {
  unit::npc_unit_t& unit = context.unit;
  const unit::unit_t& leader = *context.leader_unit;
  const bool seen = logic::is_within_scope(unit, leader, context.room, context.scope);
  // In a room a single pursuit step settles it. The skill and the corridor walk below are for
  // companions outside rooms.
  if (context.room >= 0)
    return run_enemy_action(context.orders, unit, context.mode, 1, 0, seen, context.room, leader.area) != 0
               ? -1
               : 0;
  bool stuck = false;
  if (run_enemy_action(context.orders, unit, context.mode, 1, 1, seen, -1, leader.area, &stuck) != 0)
    return -1;
  if (stuck && allow_skill && context.phase >= 1 && logic::may_act(unit)) {
    logic::warpable_t plain;
    if (const std::int32_t result = skill_with_scope(context, plain, -1, false)) return result;
  }
  // Positive means a step was taken, negative that the approach ends without one; zero leaves one
  // last pursuit step.
  const std::int32_t followed = follow_corridor(context.orders, unit, context.mode);
  if (followed > 0) return -1;
  if (followed < 0) return 0;
  return run_enemy_action(context.orders, unit, context.mode, 0, 0, seen, -1, leader.area) != 0 ? -1 : 0;
}

// Gives each entry its squared distance to the closest enemy and takes the entry where that is
// largest. An enemy here has at least 1.0 HP and a non-zero side byte.
bool pick_farthest_from_enemies(valet_context_t& context, std::vector<valet_entry_t>& entries) {
  if (entries.empty()) return false;
  for (const auto& [serial, other] : context.world.units) {
    if (!other || other->get_raw_hp() < 1.0 || logic::side_byte_b(*other) == 0) continue;
    const float_point_t centre = rect_center(other->area);
    for (valet_entry_t& entry : entries) {
      // The entry's y holds the cell's z. With enemies at squared distances 16 and 9 the entry
      // keeps 9, and it then beats an entry whose closest enemy is at 4.
      const float dx = entry.x - centre.x, dy = entry.y - centre.z;
      entry.min_distance_sq = std::min(entry.min_distance_sq, dx * dx + dy * dy);
    }
  }
  // The strict comparison below keeps the first of equal entries, so this shuffle breaks ties.
  // With no enemy on the floor all entries keep the starting maximum and chance alone decides,
  // staying included.
  shuffle_forward(entries.begin(), entries.end(), context.ai.move_rng);
  const valet_entry_t* best = &entries.front();
  for (const valet_entry_t& entry : entries)
    if (entry.min_distance_sq > best->min_distance_sq) best = &entry;
  if (best->direction == -1) return false;
  logic::move_unit_step(context.orders, context.unit, context.mode, 0, best->direction, false);
  return true;
}

// Entry point: returns 0 without acting for a unit that is no valet, has no owner or has no AI
// state. The context refers to the call's own objects and lives no longer than this call.
std::int32_t run_valet_turn(const turn::npc_call_t& call) {
  auto* companion = dynamic_cast<unit::valet_unit_t*>(&call.unit);
  if (companion == nullptr || call.unit.owner == nullptr) return 0;
  logic::ai_t* ai = companion->get_ai();
  if (ai == nullptr) return 0;
  valet_context_t context(call.orders, call.action, *companion, *ai, call.player, *call.unit.owner);
  context.mode = call.mode;
  context.phase = call.phase;
  context.first_pass = call.first_pass;
  context.valet_flag = call.valet_flag;
  context.allow_move = call.may_move;
  return valet_turn_t(context).run();
}

// False in any game mode but kodoku and for a unit without a normal attack skill, so elsewhere
// this neither holds back follow_trails nor gives skills an occasion before phase 2.
bool enemy_in_attack_reach(unit::unit_t& unit, const unit::vision_t&) {
  if (game_mode_state().mode != kodoku) return false;
  if (unit.get_normal_attack().skillinf == nullptr) return false;
  return logic::find_unit_in_range(unit, kReachRelation, true, logic::unit_scope_cells(unit), nullptr,
                                   logic::hug_linked(unit)) != nullptr;
}

}  // namespace velkor::battle::npc
