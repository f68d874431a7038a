/*
 * Plays one turn: the player's command, then the schedule in which companions and enemies act,
 * then the floor's countdowns and reinforcements. step_turn opens a scope that holds the turn
 * counters and a runner that appends to one order list throughout. An action is set between a
 * position snapshot and a comparison with it, and the units found moved drive the sight dispatch.
 * A schedule entry is run again until nobody in it acts, with the serials of those who have acted
 * keeping them out of the next collection. Closing the scope comes last, as it commits the
 * counters and appends the turn-end order.
 */
#include "battle/turn/turn_step.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory_resource>
#include <set>
#include <span>
#include <vector>

#include "battle/act/order_pool.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/core/unit_kinds.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/upkeep/hp_change.h"
#include "battle/logic/upkeep/hp_upkeep.h"
#include "battle/logic/upkeep/npc_upkeep.h"
#include "battle/logic/floor/presentation_flush.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/actions/timed_reservations.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/context/use_flags.h"
#include "battle/main/main.h"
#include "battle/sight/player_sight.h"
#include "battle/sight/sight_callbacks.h"
#include "battle/sight/sight_dispatch.h"
#include "battle/turn/floor_countdowns.h"
#include "battle/turn/scope_stack.h"
#include "battle/turn/turn_order.h"
#include "battle/turn/unit_roles.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle/unit/skills.h"
#include "battle/unit/valet.h"
#include "data/passives/passive_caches.h"
#include "data/sections/latest_result.h"
#include "vlib/log.h"

namespace velkor::battle::turn {

namespace {

// A fraction below 1.0 counts as dead: a unit at 0.5 HP is passed over like one at 0.
bool alive(const std::shared_ptr<unit::unit_t>& unit) { return unit && unit->get_raw_hp() >= 1.0; }

// The cast is unchecked, so is_npc_kind has to hold only for objects derived from npc_unit_t.
logic::ai_t* ai_of(unit::unit_t& unit) {
  return is_npc_kind(unit) ? static_cast<unit::npc_unit_t&>(unit).get_ai() : nullptr;
}

// Groups 0 and 1 are the companions' normal and extra pass, 2 and 3 the enemies'.
bool in_group_side(const unit::unit_t& unit, std::int32_t group) {
  if (group <= 1) return is_companion_kind(unit);
  return is_enemy_kind(unit);
}

void clear_command(unit::unit_t& player) {
  logic::pc_t* pc = player.get_pc();
  if (pc == nullptr) return;
  pc->command = 0;
  pc->command_arg = nullptr;
  pc->pending = false;
}

// Passive 127: the player's skill is one of p2..p4 and a target that a bit of p1 selects was
// among the action's targets (bit 0 on the unit's side, bit 1 on the other, bit 2 the unit).
// The targets' sides come from the use's snapshots: a target the use removed still counts.
bool passive_127_matches(const info::passiveinf_t& record, const act::action_t& action,
                         const unit::unit_t& unit) {
  const std::int32_t p1 = logic::passive_value(record, 1);
  if (p1 == 0) return false;
  const std::int32_t id = action.skill.id;
  if (id != logic::passive_value(record, 2) && id != logic::passive_value(record, 3) &&
      id != logic::passive_value(record, 4))
    return false;
  // A side is only whether the low byte is zero, so the values 1 and 2 count as the same side.
  const bool own_low = (unit.type & 0xff) != 0;
  for (const act::subject_t& subject : action.subjects) {
    const bool low = (subject.side_word & 0xff) != 0;
    if ((p1 & 0x02) != 0 && low != own_low) return true;
    if ((p1 & 0x01) != 0 && low == own_low) return true;
    if ((p1 & 0x04) != 0 && subject.serial == unit.serial) return true;
  }
  return false;
}

// The serials of the units that acted this turn, in order in one block: the turn asks whether a
// unit acted at every walk over the units, which a tree answers node by node.
class serial_set_t {
 public:
  explicit serial_set_t(std::pmr::memory_resource* memory) : serials_(memory) {}
  void insert(std::int32_t serial) {
    // Keeps the block sorted, which contains() relies on. A duplicate leaves the size alone, and
    // run_schedule reads a larger size as somebody having acted.
    const auto at = std::lower_bound(serials_.begin(), serials_.end(), serial);
    if (at == serials_.end() || *at != serial) serials_.insert(at, serial);
  }
  void erase(std::int32_t serial) {
    const auto at = std::lower_bound(serials_.begin(), serials_.end(), serial);
    if (at != serials_.end() && *at == serial) serials_.erase(at);
  }
  // A search without branches on the comparisons, whose outcomes a walk over the units cannot
  // foretell.
  bool contains(std::int32_t serial) const {
    std::size_t count = serials_.size();
    // The last line reads *first, so an empty block has to leave here.
    if (count == 0) return false;
    const std::int32_t* first = serials_.data();
    // Keeps the last serial not above the wanted one, if there is one, within the `count` places
    // from `first`. For 9 in {3, 7, 9, 12}: half is 2 and first moves to 9, then half is 1 and 12
    // is too large, so first stays and matches. For 2, first never leaves 3 and the test fails.
    while (count > 1) {
      const std::size_t half = count / 2;
      first = first[half] <= serial ? first + half : first;
      count -= half;
    }
    return *first == serial;
  }
  std::size_t size() const { return serials_.size(); }

 private:
  std::pmr::vector<std::int32_t> serials_;
};

class turn_runner_t {
 public:
  turn_runner_t(unit::unit_t& player, act::orders_t& orders, turn_scope_t& scope, bool resume)
      : system_(*player.owner),
        player_(player),
        orders_(orders),
        scope_(scope),
        resume_(resume),
        services_(turn_services()),
        acted_units_(turn_pool(&system_)),
        snapshot_(turn_pool(&system_)),
        candidates_(turn_pool(&system_)) {
    // The state before the command, against which run_command finds what the player's action
    // moved; run_npc_action takes it anew before its unit acts.
    take_snapshot(snapshot_, system_);
  }

  void run(const producer_t& producer, bool reduced_turn);

 private:
  void run_command(const producer_t& producer, bool& pickup_flag);
  void run_first_reaction();
  std::int32_t dispatch_moves(const moved_units_t& moved);
  void refresh_sight();
  void refresh_sight_at_turn_end();
  void run_schedule(std::span<const schedule_entry_t> schedule);
  void run_interrupts();
  bool prepare_extra_pass(std::int32_t group);
  void start_side(std::int32_t phase, std::int32_t group);
  // Into the runner's list, which the entry's candidate pass reads until the next collection.
  const candidates_t& collect_candidates(std::int32_t group);
  // True when the orders grew.
  bool run_candidates(const candidates_t& candidates, std::int32_t phase, std::int32_t group);
  void run_reactions(std::int32_t group);
  bool carry_out(const system_t::reaction_t& reaction, bool through_skill_use);
  std::int32_t run_npc_action(unit::unit_t& unit, std::int32_t mode, std::int32_t phase, bool first_pass,
                              bool may_move);
  void run_floor_events();
  void add_reinforcements();

  // Has to stay ahead of the pooled members: their initializers take memory through system_, and
  // members are initialized in the order of declaration.
  system_t& system_;
  unit::unit_t& player_;
  act::orders_t& orders_;
  turn_scope_t& scope_;
  bool resume_;
  const turn_services_t& services_;
  // Units no longer eligible as candidates; prepare_extra_pass takes a serial out again to give
  // its unit another go.
  serial_set_t acted_units_;
  // The unit whose action is running or ran last, even if it did nothing; the floor events name it
  // as their actor. Null until a command or an NPC call has set it.
  std::shared_ptr<unit::unit_t> current_actor_;
  // The last unit whose action had a positive result, or the player after a successful command.
  // Weak, so start_side passes null to the upkeep once the unit is released.
  std::weak_ptr<unit::unit_t> last_actor_;
  bool player_acted_ = false;
  // Handed by reference to the producer and the NPC turn. While it is set, sight results go
  // through it instead of straight into orders_.
  std::shared_ptr<act::action_t> action_;
  flick_weapon_t flick_ = 0;
  position_snapshot_t snapshot_;
  candidates_t candidates_;
  // Set after the command's reaction or an enemy's reaction in the companions' half. Companions
  // are called with valet_flag while it stands; it falls when a unit does something or the
  // enemies' entries begin.
  bool reaction_just_run_ = false;
  // Raised when an action leaves the player over an ltrap_t; the schedule then ends and the
  // world's turn is not counted.
  bool stop_ = false;
  // -1 while a refresh of the player's sight is owed, else 0.
  std::int32_t sight_due_ = 0;
  bool reduced_ = false;
};

void turn_runner_t::run(const producer_t& producer, bool reduced_turn) {
  bool pickup_flag = false;
  if (producer && !resume_) {
    run_command(producer, pickup_flag);
  } else {
    // With no command to run, the player counts as having acted. A resumed turn also leaves the
    // player's counter alone.
    acted_units_.insert(player_.serial);
    if (resume_) scope_.count_player = false;
  }
  if (pickup_flag) scope_.count_world = false;
  reduced_ = pickup_flag || reduced_turn;
  const std::shared_ptr<main_t> node = system_.controller.lock();
  // A pending request skips the schedule and the floor events, and neither the player's nor the
  // world's turn is counted.
  if (node && node->pending_request != 0) {
    reduced_ = true;
    scope_.count_player = false;
    scope_.count_world = false;
  } else if (reduced_) {
    run_schedule(kReducedPhaseTable);
  } else {
    run_schedule(kTurnPhaseTable);
  }
  // Settled before the floor events, because add_reinforcements can make a refresh due again;
  // hence the second test below.
  if (sight_due_ == -1) refresh_sight();
  if (!reduced_ && !system_.conditions.stw) run_floor_events();
  if (sight_due_ == -1) refresh_sight_at_turn_end();
}

void turn_runner_t::run_command(const producer_t& producer, bool& pickup_flag) {
  // Drops what an earlier turn left, so run_first_reaction sees only reactions queued since this
  // point.
  system_.reactions.clear();
  // Held until the function returns, so the sight dispatch, the pickup and the first reaction run
  // under it too.
  const std::shared_ptr<scope_record_t> scope = acquire_command_scope();
  current_actor_ = player_.shared_unit();
  if (producer(orders_, action_, flick_)) {
    player_acted_ = true;
    last_actor_ = current_actor_;
    if (flick_ == 1) services_.flick_weapon(orders_, player_);
  }
  const moved_units_t moved = collect_moved_units(snapshot_);
  if (!moved.previous.empty() && dispatch_moves(moved) == 1)
    pickup_flag = pick_up_at_player(orders_, player_);
  run_first_reaction();
  acted_units_.insert(player_.serial);
}

// Runs at most one reaction: the first with a living reactor and target whose reactor is an enemy,
// or whose skill id has 0x13 as its top byte (0x13000005 qualifies, 0x12000005 does not). Entries
// passed over are erased with it; later ones stay queued until run_candidates clears the queue.
void turn_runner_t::run_first_reaction() {
  std::deque<system_t::reaction_t>& reactions = system_.reactions;
  for (auto at = reactions.begin(); at != reactions.end(); ++at) {
    const std::shared_ptr<unit::unit_t> reactor = at->reactor.lock();
    if (!alive(reactor)) continue;
    const bool enemy = dynamic_cast<unit::enemy_unit_t*>(reactor.get()) != nullptr;
    if (!enemy && (at->skill == nullptr || ((static_cast<std::uint32_t>(at->skill->id) >> 24) != 0x13)))
      continue;
    if (!alive(at->target.lock())) continue;
    // Copied because the erase destroys the entry and invalidates `at`; the loop is left before
    // `at` is used again.
    const system_t::reaction_t reaction = *at;
    reactions.erase(reactions.begin(), at + 1);
    carry_out(reaction, true);
    if (enemy) {
      // prepare_extra_pass passes over units with skip_action set, so this lets the enemy back in.
      if (logic::ai_t* ai = ai_of(*reactor)) ai->skip_action = false;
    }
    reaction_just_run_ = true;
    return;
  }
}

// The answer steers the callers: 1 lets run_command try a pickup and cancels an owed sight refresh
// in run_npc_action, -1 makes a refresh due.
std::int32_t turn_runner_t::dispatch_moves(const moved_units_t& moved) {
  if (action_) return sight::dispatch_sight_with_callbacks(moved.previous, *action_, moved.relocated, true);
  return sight::dispatch_sight(moved.previous, orders_, moved.relocated, true);
}

// The player's view anew where it stands; the room is revealed again so that units the turn
// brought into it show.
void turn_runner_t::refresh_sight() {
  sight_due_ = 0;
  const std::int32_t cell = cell_index_of(player_);
  const unit::vision_t vision = player_.get_vision();
  if (action_) {
    sight::run_sight_reactions_into_action(*action_, player_, cell, vision, false, true);
  } else {
    sight::run_sight_reactions(orders_, player_, cell, vision, false, true);
  }
}

// Reached only after add_reinforcements, since run has settled any earlier refresh. Results go
// into orders_ even when action_ is set.
void turn_runner_t::refresh_sight_at_turn_end() {
  sight_due_ = 0;
  const unit::vision_t vision = player_.get_vision();
  // Serial 0 means no actor: no command was run and no NPC was called this turn.
  const std::int32_t subject = current_actor_ ? current_actor_->serial : 0;
  const std::int32_t blind = logic::requested_blind_state(vision);
  const sight::flush_into_orders_t flush{orders_, subject, 0, blind, 1};
  sight::refresh_sight(player_, cell_index_of(player_), vision, false, true, sight::scope_at_turn_end(orders_),
                       std::cref(flush));
}

// Walks the table but repeats an entry, with its candidates collected and sorted anew, as long as
// it has effect, so that every action is followed by a fresh order of units.
void turn_runner_t::run_schedule(std::span<const schedule_entry_t> schedule) {
  // Bounds the replays of one entry. With 12 units the entry is left after 12 + kEntryReplayMargin
  // + 1 runs, even if it still has effect. The unit count is that at the start of the schedule.
  const auto replay_cap = static_cast<std::int64_t>(system_.units.size()) + kEntryReplayMargin;
  std::int64_t replays = 0;
  bool skip_companion_extra = false;
  std::size_t index = 0;
  auto next_entry = [&] {
    ++index;
    replays = 0;
  };
  while (index < schedule.size()) {
    const auto [phase, group] = schedule[index];
    if (skip_companion_extra && group == 1) {
      next_entry();
      continue;
    }
    if (reaction_just_run_ && group >= 2) reaction_just_run_ = false;
    run_interrupts();
    if (data::latest_result().result != -1) return;
    // Interrupts run through run_npc_action and can raise stop_ just as candidates can, so it is
    // tested after both.
    if (stop_) {
      scope_.count_world = false;
      reduced_ = true;
      return;
    }
    // A phase 4 entry lets nobody act. It makes units eligible again and sets the side's pending
    // flag, so that start_side runs the upkeep at the next entry of that side.
    if (phase == 4) {
      const bool prepared = prepare_extra_pass(group);
      if (group == 1) {
        if (prepared) {
          system_.companions_pending = true;
        } else {
          // Without a companion to prepare, the later group 1 entries are passed over and the
          // enemies still get theirs.
          skip_companion_extra = true;
        }
      } else {
        // Ends the whole schedule: entries placed after the enemies' phase 4 run only if an enemy
        // was prepared.
        if (!prepared) return;
        system_.enemies_pending = true;
      }
      next_entry();
      continue;
    }
    start_side(phase, group);
    const candidates_t& candidates = collect_candidates(group);
    if (candidates.empty()) {
      next_entry();
      continue;
    }
    // Compared apart from the orders: a unit that merely stands may add no order yet uses up its
    // go, and the entry has to be looked at again.
    const std::size_t acted_before = acted_units_.size();
    const bool grew = run_candidates(candidates, phase, group);
    const bool acted = acted_units_.size() > acted_before;
    run_reactions(group);
    if (stop_) {
      scope_.count_world = false;
      reduced_ = true;
      return;
    }
    // run_interrupts leaves the pointer null, so a non-null one was made during this run; the
    // replay is what drains it.
    if (!system_.interrupts && !grew && !acted) {
      next_entry();
      continue;
    }
    if (++replays > replay_cap) {
      LogPrintf("battle\\turn: schedule entry (%d, %d) still replays after %lld runs; the turn goes on.",
                phase, group, static_cast<long long>(replays));
      next_entry();
    }
  }
}

void turn_runner_t::run_interrupts() {
  if (!system_.interrupts) return;
  // The queue may grow while it is drained; it is taken whole at the end.
  while (system_.interrupts && !system_.interrupts->empty()) {
    const std::int32_t serial = system_.interrupts->front();
    system_.interrupts->pop_front();
    const auto found = system_.units.find(serial);
    if (found == system_.units.end() || !found->second) continue;
    // Keeps the unit alive through its own action, after which `found` may no longer be valid.
    const std::shared_ptr<unit::unit_t> unit = found->second;
    if (dynamic_cast<unit::npc_unit_t*>(unit.get()) == nullptr || !has_interrupt_bit(*unit)) continue;
    run_npc_action(*unit, 0, 1, true, false);
  }
  // Null, not just empty: run_schedule replays an entry while the pointer is set.
  system_.interrupts.reset();
}

// Answers whether any unit of the side may go again. A prepared unit gets a reset AI state and
// leaves acted_units_, without which collect_candidates would keep it out.
bool turn_runner_t::prepare_extra_pass(std::int32_t group) {
  bool prepared = false;
  // Copied out first, so that nothing the loop does to a unit can disturb the walk over the map.
  std::pmr::vector<std::shared_ptr<unit::unit_t>> units(turn_pool(&system_));
  for (const auto& [serial, unit] : system_.units)
    if (unit && in_group_side(*unit, group)) units.push_back(unit);
  for (const auto& unit : units) {
    const std::int32_t extra = unit->test_passive_27();
    logic::ai_t* ai = ai_of(*unit);
    if (extra == 0 || ai == nullptr || ai->skip_action) continue;
    // A negative value grants the pass only to a unit that has not acted: with -1, a unit that
    // attacked is left out, while one that only moved is prepared. A positive value grants it
    // either way.
    if (extra < 0 && ai->acted) continue;
    ++logic::action_serial_counter();
    // The one field carried over the reset.
    const bool waited = ai->waited;
    ai->reset();
    ai->waited = waited;
    acted_units_.erase(unit->serial);
    prepared = true;
  }
  return prepared;
}

// Runs the side's upkeep once for each time its pending flag is set, before the candidates are
// collected.
void turn_runner_t::start_side(std::int32_t phase, std::int32_t group) {
  bool& pending = group <= 1 ? system_.companions_pending : system_.enemies_pending;
  if (!pending) return;
  // Lowered before the work, so a replay of the entry does not charge the upkeep twice.
  pending = false;
  const bool extra_pass = group == 1 || group == 3;
  std::pmr::vector<std::shared_ptr<unit::unit_t>> collected(turn_pool(&system_));
  std::pmr::vector<std::shared_ptr<unit::unit_t>> set_aside(turn_pool(&system_));
  for (const unit_entry_t* entry : system_.unit_walk()) {
    const auto& [serial, unit] = *entry;
    if (!unit || !in_group_side(*unit, group)) continue;
    logic::ai_t* ai = ai_of(*unit);
    if (ai != nullptr && ai->halted) continue;
    if (group >= 2 && has_fixture_bit(*unit)) continue;
    if (extra_pass) {
      const std::int32_t extra = unit->test_passive_27();
      // In an extra pass a positive value brings the full upkeep, a negative one only the HP
      // upkeep for floor objects below, and zero none.
      if (extra < 0) set_aside.push_back(unit);
      if (extra <= 0) continue;
    }
    collected.push_back(unit);
  }
  const std::shared_ptr<unit::unit_t> partner = last_actor_.lock();
  // The first companion entry alone passes false to upkeep_valet; a later phase or the extra pass
  // gives true.
  const bool light = phase == 0 && group == 0;
  for (const auto& unit : collected) {
    if (group <= 1) {
      logic::upkeep_valet(*unit, orders_, partner.get(), !light);
    } else {
      logic::upkeep_enemy(*unit, orders_, partner.get());
    }
  }
  // Concerns enemies only; a companion set aside is handled with false even while conditions.stw
  // is set.
  const bool time_stopped = group >= 2 && system_.conditions.stw != nullptr;
  for (const auto& unit : set_aside) {
    logic::hp_change_t record;
    logic::upkeep_hp(*unit, orders_, nullptr, record, logic::kHpUpkeepFloorObjects, time_stopped);
    logic::apply_hp_change(orders_, *unit, record, nullptr);
  }
}

const candidates_t& turn_runner_t::collect_candidates(std::int32_t group) {
  candidates_t& candidates = candidates_;
  candidates.clear();
  for (const unit_entry_t* entry : system_.unit_walk()) {
    const auto& [serial, unit] = *entry;
    if (!unit || !in_group_side(*unit, group) || has_fixture_bit(*unit)) continue;
    // A lead skips both AI tests and can be held back only by the tests below.
    if (!is_lead(*unit)) {
      logic::ai_t* ai = ai_of(*unit);
      if (ai != nullptr) {
        // acted_units_ starts a resumed turn with just the player in it, so the AI's own flags
        // have to tell who went before the break.
        if (resume_ && (ai->acted || ai->idle)) continue;
        if (ai->halted && logic::side_byte_b(*unit) != 0) continue;
      }
    }
    if (!is_companion_role(*unit) && unit->get_controller_mark() < 0) continue;
    // What lets the replays come to an end: a unit that has had its go is not collected again.
    if (acted_units_.contains(serial)) continue;
    candidates.push_back(unit);
  }
  if (candidates.size() >= 2) {
    const std::shared_ptr<unit::unit_t> player = player_.shared_unit();
    if (group <= 1) {
      sort_companions(system_, player.get(), candidates);
    } else {
      sort_enemies(system_, player.get(), candidates);
    }
  }
  return candidates;
}

// Calls the candidates in order and stops at the first whose action adds orders, since the rest
// were sorted for positions that may have changed. run_schedule then collects them anew. Units
// that did nothing, or stood without an order, let the loop go on.
bool turn_runner_t::run_candidates(const candidates_t& candidates, std::int32_t phase, std::int32_t group) {
  const std::size_t count0 = orders_.size();
  system_.reactions.clear();
  for (const auto& reference : candidates) {
    const std::shared_ptr<unit::unit_t> unit = reference.lock();
    if (!alive(unit)) continue;
    const std::int32_t mode = group == 1 || group == 3 ? 2 : (unit->test_passive_27() != 0 ? 1 : 0);
    const std::int32_t result = run_npc_action(*unit, mode, phase, true, true);
    bool grew = orders_.size() > count0;
    if (result == 1 && alive(unit) && unit->has_passive(127) && action_) {
      // Valid only until the second call below, which may replace action_; the records are
      // therefore all tested first.
      const act::action_t& action = *action_;
      const bool again = unit->each_passive(127, [&](const info::passiveinf_t& record) {
        return passive_127_matches(record, action, *unit);
      });
      // One more action at most, however many of the unit's records match.
      if (again) {
        run_npc_action(*unit, mode, phase, true, true);
        grew = grew || orders_.size() > count0;
      }
    } else if (result == 2 && alive(unit)) {
      // Result 2 asks for a follow-up in phase 2 with first_pass off. The answer of that call is
      // not read, so there is no third.
      run_npc_action(*unit, mode, 2, false, true);
      grew = grew || orders_.size() > count0;
    }
    if (grew || stop_) break;
  }
  return orders_.size() > count0;
}

// Empties the queue, including reactions queued by the ones being run.
void turn_runner_t::run_reactions(std::int32_t group) {
  std::deque<system_t::reaction_t>& reactions = system_.reactions;
  while (!reactions.empty()) {
    const system_t::reaction_t reaction = reactions.front();
    reactions.pop_front();
    // Locked before carry_out, so the reactor can still be examined should the reaction release
    // it.
    const std::shared_ptr<unit::unit_t> reactor = reaction.reactor.lock();
    if (!carry_out(reaction, false) || !reactor) continue;
    const bool companion = dynamic_cast<unit::valet_unit_t*>(reactor.get()) != nullptr;
    const bool enemy = dynamic_cast<unit::enemy_unit_t*>(reactor.get()) != nullptr;
    // Only a reaction during the other side's half clears skip_action: a companion's in groups 2
    // and 3, an enemy's in groups 0 and 1.
    if (companion && group >= 2) {
      if (logic::ai_t* ai = ai_of(*reactor)) ai->skip_action = false;
    } else if (enemy && group <= 1) {
      if (logic::ai_t* ai = ai_of(*reactor)) ai->skip_action = false;
      reaction_just_run_ = true;
    }
  }
}

// False when either unit is gone or no facing works, and then nothing has been changed. A reaction
// without a skill uses the reactor's normal attack.
bool turn_runner_t::carry_out(const system_t::reaction_t& reaction, bool through_skill_use) {
  const std::shared_ptr<unit::unit_t> reactor = reaction.reactor.lock();
  const std::shared_ptr<unit::unit_t> target = reaction.target.lock();
  if (!alive(reactor) || !alive(target)) return false;
  const info::skillinf_t* skill =
      reaction.skill != nullptr ? reaction.skill : reactor->get_normal_attack().skillinf;
  const auto [chosen, facing] = check_reaction(*reactor, *target, skill, reaction.forced != 0);
  if (chosen == nullptr) return false;
  // Has to be read before the reactor's dir is overwritten.
  const bool turned = facing != reactor->dir;
  logic::use_context_t use(chosen, 0, target, 1);
  reactor->dir = facing;
  // A player reacting goes through run_player_use, except straight after the command, when
  // run_first_reaction asks for the skill path.
  if (!through_skill_use && dynamic_cast<unit::player_unit_t*>(reactor.get()) != nullptr) {
    services_.run_player_use(orders_, *reactor, use, 0, turned);
  } else {
    const logic::use_flags_t flags = logic::roll_use_flags(*reactor, use);
    services_.run_skill_use(orders_, *reactor, use, flags, 0, turned);
  }
  return true;
}

// Gives one unit its go and books the outcome. With 0 the unit stays eligible; any other value
// uses up its go, a positive one marking it as acted and a negative one as idle and waited.
// Movement is checked whatever the result.
std::int32_t turn_runner_t::run_npc_action(unit::unit_t& unit, std::int32_t mode, std::int32_t phase,
                                           bool first_pass, bool may_move) {
  current_actor_ = unit.shared_unit();
  // No action of this game leaves a deferred object in the dungeon state; its slot stays empty.
  take_snapshot(snapshot_, system_);
  const bool valet_flag = reaction_just_run_ && is_companion_role(unit);
  const std::int32_t result = services_.run_npc_turn(
      {orders_, action_, unit, mode, &player_, phase, first_pass, may_move, valet_flag});
  if (result != 0) {
    reaction_just_run_ = false;
    logic::ai_t* ai = ai_of(unit);
    if (result > 0) {
      last_actor_ = current_actor_;
      player_acted_ = true;
      if (ai != nullptr) ai->acted = true;
    } else if (ai != nullptr) {
      ai->idle = true;
      ai->waited = true;
    }
    if (ai != nullptr) ai->hit_flags = 0;
    acted_units_.insert(unit.serial);
  }
  const moved_units_t moved = collect_moved_units(snapshot_);
  bool lead_moved = false;
  if (!moved.previous.empty()) {
    for (const auto& [moved_unit, cell] : moved.previous)
      if (is_lead(*moved_unit)) lead_moved = true;
    const std::int32_t dispatched = dispatch_moves(moved);
    // Other answers leave the flag as it was, while 1 cancels even a refresh owed by an earlier
    // unit.
    if (dispatched == -1) sight_due_ = -1;
    if (dispatched == 1) sight_due_ = 0;
  }
  // Units that only move leave the refresh owed, so three enemies stepping in a row can share one
  // at the end of the schedule. A real action settles it at once.
  if (result > 0 && sight_due_ == -1) refresh_sight();
  const std::int32_t cell = cell_index_of(player_);
  // Only an action that moved a lead can end the turn here, and only if the player's cell differs
  // from the recorded one.
  if (lead_moved && cell != system_.general.player_cell) {
    for (const auto& object : system_.lowers.collect_in_area(unit::current_area(player_))) {
      if (dynamic_cast<unit::ltrap_t*>(object.get()) != nullptr) {
        stop_ = true;
        break;
      }
    }
  }
  return result;
}

void turn_runner_t::run_floor_events() {
  // Goes first, so the spawn interval and cap use the alert and anacoustic states before this
  // turn's countdown reaches them.
  add_reinforcements();
  countdown_context_t context{current_actor_, orders_};
  if (count_down_alert(context, system_.conditions.alert)) {
    for (const auto& [serial, unit] : system_.units)
      if (unit && dynamic_cast<unit::enemy_unit_t*>(unit.get()) != nullptr)
        unit->get_controller().history.clear();
  }
  if (count_down_silence(context, system_.conditions.anacoustic)) {
    if (current_actor_) {
      // The shared caches go before the units' own, so get_passive32_ids is not answered from
      // entries made under the old condition.
      data::drop_passive_caches();
      unit::unit_t::reset_append_cache();
      for (const auto& [serial, unit] : system_.units) {
        if (!unit) continue;
        unit->reset_caches();
        orders_.push_back(
            logic::make_actor_condition_order(*unit, unit->serial, unit->get_passive32_ids(), {}));
      }
    } else {
      // With no actor to show it on, the condition displays are refreshed as a whole.
      logic::refresh_condition_displays(system_, orders_);
    }
  }
  logic::count_down_reservations(system_, orders_, current_actor_);
}

void turn_runner_t::add_reinforcements() {
  const info::floorinf_t* floor = system_.floor_state ? system_.floor_state->floor : nullptr;
  if (!system_.spawn_enabled || floor == nullptr || floor->spawn_interval <= 0) return;
  const combined_flags_t::state_t* alert = system_.conditions.alert.get();
  const combined_flags_t::state_t* silence = system_.conditions.anacoustic.get();
  const double a = alert != nullptr ? alert->level : 0.0;
  const double b = silence != nullptr ? silence->level : 0.0;
  const std::uint32_t interval =
      reinforcement_interval(floor->spawn_interval, a, b, player_.test_passive_27() != 0);
  // The count before this turn, as close() raises it later. With passive 27 on the player both
  // sides are halved: for an interval of 30, turns 30 and 31 both give 15 % 15 and pass.
  std::uint32_t turn = system_.turn.turn_count;
  if (player_.test_passive_27() != 0) turn /= 2;
  if (turn % interval != 0) return;
  std::int32_t cap = floor->spawn_min;
  // Nothing is drawn when the bounds leave no range, so the rule stream does not advance.
  if (floor->spawn_min < floor->spawn_max)
    cap = logic::draw_between(data::rule_stream_t::reinforcement_cap, floor->spawn_min, floor->spawn_max);
  // A negative cap rules out reinforcements before the conditions' extras could lift it above
  // zero.
  if (cap < 0) return;
  const std::int64_t raised = static_cast<std::int64_t>(cap) + (alert != nullptr ? alert->extra : 0) +
                              (silence != nullptr ? silence->extra : 0);
  // The extras can be negative; the sum is widened to 64 bits and held at 0 or more.
  const std::int64_t limit = std::max<std::int64_t>(raised, 0);
  std::int64_t living = 0;
  for (const auto& [serial, unit] : system_.units)
    if (unit && logic::side_byte_b(*unit) != 0 && !has_fixture_bit(*unit) && unit->get_raw_hp() >= 1.0) ++living;
  // Equality still spawns: with a limit of 4, four living units let more in and five do not. A
  // limit of 0 needs an empty floor.
  if (living > limit) return;
  const std::vector<std::shared_ptr<unit::unit_t>> added =
      system_.spawn_units({kInvalidCoordinate, kInvalidCoordinate}, 4, 1, 0, false, 0.0f);
  for (const auto& unit : added)
    orders_.push_back(std::make_shared<act::add_unit_actor_t>(current_actor_.get(), unit, 1));
  // Makes run refresh the sight once more at turn end, with the new units in place.
  sight_due_ = -1;
}

}  // namespace

// Scales the interval by the two conditions' rates and never returns 0, because the caller divides
// by it. For 30 with rates -0.5 and 0 the result is 15, or 7 when halved.
std::uint32_t reinforcement_interval(std::int32_t spawn_interval, double alert_rate, double silence_rate,
                                     bool halved) {
  const double scaled = std::trunc(static_cast<double>(spawn_interval) * (1.0 + alert_rate + silence_rate));
  // A NaN or too large factor falls back to the plain interval; any negative one means the least.
  std::int64_t interval = std::isfinite(scaled) && scaled < 2147483647.0
                              ? static_cast<std::int64_t>(std::max(scaled, 0.0))
                              : spawn_interval;
  if (interval < 1) interval = 1;
  // The minimum is needed again, as 1 / 2 gives 0.
  if (halved) interval = std::max<std::int64_t>(interval / 2, 1);
  return static_cast<std::uint32_t>(interval);
}

namespace {

// The most orders a turn has left so far: the next turn's list starts with that room, so that it
// is not grown again on the way.
std::size_t& most_turn_orders() {
  // One maximum per thread, so no lock is needed. It never shrinks.
  static thread_local std::size_t most = 0;
  return most;
}

}  // namespace

turn_scope_t::turn_scope_t(system_t& system, act::orders_t& orders) : system(system), orders(orders) {
  // A fifth more than the units, in whole numbers: 50 units give 60, 4 give 4.
  orders.reserve(std::max(system.units.size() * 120 / 100, most_turn_orders()));
  if (const std::shared_ptr<unit::unit_t> player = system.find_player_unit()) clear_command(*player);
}

// Covers an exit by exception; after an explicit close the call does nothing.
turn_scope_t::~turn_scope_t() { close(); }

void turn_scope_t::close() {
  if (closed_) return;
  closed_ = true;
  if (count_player) ++system.turn.player_turns;
  if (count_world) {
    ++system.turn.turn_count;
    ++system.turn.enemy_turns;
    // A resumed turn continues a step already counted, so only the turn and enemy counters rise.
    if (!resume) ++system.turn.step_count;
    if (const std::shared_ptr<unit::unit_t> player = system.find_player_unit()) clear_command(*player);
  }
  // Appended even when neither turn counts, with the two flags saying so.
  orders.push_back(act::make_pooled_order<act::turnend_t>(count_player, count_world));
  most_turn_orders() = std::max(most_turn_orders(), orders.size());
}

act::orders_t step_turn(unit::unit_t& player, const producer_t& producer, bool reduced_turn, bool resume) {
  act::orders_t orders = act::take_spare_orders();
  // Without an owner there is no scope, so the list comes back without a turn-end order.
  if (player.owner == nullptr) return orders;
  // Declared before the scope, so it is destroyed after it and also covers the closing.
  const running_turn_t running(player.owner);
  turn_scope_t scope(*player.owner, orders);
  scope.resume = resume;
  turn_runner_t runner(player, orders, scope, resume);
  runner.run(producer, reduced_turn);
  // Closed by hand because the destructor runs only once the return value is made, and a moved-out
  // list would lack the turn-end order.
  scope.close();
  return orders;
}

// Finds a facing from which the skill reaches the target, trying the current one first, and gives
// a null skill when none does. `forced` waives the immobility and usability tests, but not the HP
// test or the need for a skill.
std::pair<const info::skillinf_t*, std::int32_t> check_reaction(unit::unit_t& reactor, unit::unit_t& target,
                                                                const info::skillinf_t* skill, bool forced) {
  const std::int32_t facing = reactor.dir;
  if (reactor.get_raw_hp() < 1.0 || target.get_raw_hp() < 1.0) return {nullptr, facing};
  if (!forced && logic::is_immobile(reactor)) return {nullptr, facing};
  if (skill == nullptr) return {nullptr, facing};
  if (!forced && !logic::skill_usable_now(reactor, *skill)) return {nullptr, facing};
  // A skill with this flag aimed at the reactor itself needs no facing.
  if ((skill->flags_84 & 0x10) != 0 && &reactor == &target) return {skill, facing};
  if (logic::passes_with_skill(reactor, target, *skill, facing)) return {skill, facing};
  if (reactor.get_vision().see_all) return {nullptr, facing};
  // Turns outward by one step to either side, with & 7 wrapping round: from 6 the order is 7, 5,
  // 0, 4, 1, 3. The opposite facing, 2, is not tried.
  for (std::int32_t i = 1; i <= 3; ++i) {
    for (const std::int32_t direction : {(facing + i) & 7, (facing - i) & 7}) {
      if (logic::passes_with_skill(reactor, target, *skill, direction)) return {skill, direction};
    }
  }
  return {nullptr, facing};
}

}  // namespace velkor::battle::turn
