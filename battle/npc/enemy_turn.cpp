/*
 * Plays one call of an enemy's turn: reactions to an adjacent foe, then a skill, then movement,
 * then a skill that was put off. `run_enemy_turn` checks its input and builds an `enemy_turn_t`,
 * which lives for that call, while `ai_` carries the lasting state such as pursuit, patrol and
 * goal. `run` first sets the vision and the boldness that the later phases read. Movement tries
 * fleeing, pursuit, patrol and the way out in that order, and the first that acts ends the turn. A
 * result of 0 means nothing was done and -1 that movement ended the turn; other values come from
 * the skill calls.
 */
#include "battle/npc/enemy_turn.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <memory_resource>
#include <set>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/core/unit_kinds.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/floor/floor_effect_state.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/execution/skill_execution.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/effect_ranking.h"
#include "battle/npc/enemy_pursuit.h"
#include "battle/npc/npc_passive_visitors.h"
#include "battle/npc/npc_skill_use.h"
#include "battle/npc/relocation_guard.h"
#include "battle/npc/step_candidates.h"
#include "battle/npc/step_tactics.h"
#include "battle/stratum/floor_structure.h"
#include "battle/turn/scope_stack.h"
#include "battle/turn/turn_order.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle::npc {

namespace {

using targets_t = logic::units_by_room_t;

constexpr std::int32_t kStandardAttackSkill = 0x22000001;
constexpr std::int32_t kPursuitTurns = 15;
constexpr std::int32_t kRoamReset = 100;

bool is_boss_enemy(const unit::unit_t& unit) { return (logic::side_byte_b(unit) & 0x02) != 0; }

bool info_bit(const unit::unit_t& unit, std::size_t offset, std::uint8_t bit) {
  return (unit::info_byte(unit.info, offset) & bit) != 0;
}

// The direction from the foe's centre back past the unit's.
std::int32_t direction_away(const grid_rect_t& unit, const grid_rect_t& foe) {
  // Opposite directions lie four apart: with the foe in direction 2, away is 6. When both centres
  // coincide there is no direction, and -1 is passed on.
  const std::int32_t toward = direction_to_area(rect_center(unit), foe);
  return toward == -1 ? -1 : (toward + 4) % 8;
}

bool chosen_alive(const logic::bs_step_t& tactic) {
  return tactic.data != nullptr && !tactic.data->chosen.expired();
}

// W is hostile to the unit and the unit stands within W's standard-attack scope.
bool can_attack(const unit::unit_t& attacker, const unit::unit_t& target) {
  // The relation is tested before the scope is laid out, so unrelated units cost no cell list.
  if (!logic::relation_visible(attacker, target, 2)) return false;
  const auto cells = turn_memory_of(attacker.owner).cell_lists.lend();
  logic::unit_scope_cells_into(*cells, attacker);
  return logic::in_range(attacker, target.area, false, *cells);
}

class enemy_turn_t {
 public:
  // Dereferences `call.player` and the unit's owner at once, so the caller must have ruled out
  // null for both. A world without a floor is allowed and leaves `floor_` null.
  enemy_turn_t(const turn::npc_call_t& call, unit::npc_unit_t& npc, logic::ai_t& ai)
      : call_(call),
        unit_(npc),
        player_(*call.player),
        world_(*call.unit.owner),
        floor_(world_.stratum ? world_.stratum->structure.get() : nullptr),
        ai_(ai),
        targets_(turn_pool(&world_)) {}

  std::int32_t run();

 private:
  std::int32_t turn_number() const { return static_cast<std::int32_t>(world_.turn.turn_count); }
  bool on_alert() const { return logic::running_alert(world_) != nullptr; }
  // Answers -1 without a floor, and the rest of the class treats -1 as standing in a corridor.
  std::int32_t room_at(grid_point_t point) const {
    return floor_ != nullptr ? floor_->room_index_at(point) : -1;
  }
  // A unit larger than one cell counts as being in the room of its origin cell.
  std::int32_t room_of(const unit::unit_t& unit) const { return room_at({unit.area.x0, unit.area.z0}); }
  std::int32_t room_of_cell(logic::cell_t cell) const { return room_at(logic::cell_point(cell)); }
  const std::vector<stratum::grid_no>& exits_of(std::int32_t room) const;
  bool is_exit(std::int32_t room, logic::cell_t cell) const;
  bool sees(const unit::unit_t& target, std::int32_t room) const {
    return logic::is_within_scope(unit_, target, room, scope_);
  }
  std::int32_t skill(std::int32_t direction, std::uint32_t min_candidates);

  bool work_out_boldness();
  std::int32_t step_reactions();
  std::int32_t back_step(unit::unit_t& foe);
  void log_back_step();
  bool skill_phase(std::int32_t& result);
  bool movement();
  bool wander_blind();
  void test_threats();
  bool flee();
  void refresh_pursuit(std::int32_t how, std::int32_t turns);
  void update_pursuit();
  bool pursue();
  bool side_step(bool& foe_beside);
  bool patrol();
  void pick_patrol_goal();
  bool corridor_or_room();
  bool follow_the_corridor();
  bool head_for_exit();

  const turn::npc_call_t& call_;
  unit::npc_unit_t& unit_;
  unit::unit_t& player_;
  system_t& world_;
  const stratum::floor_structure_t* floor_;
  logic::ai_t& ai_;
  relocation_slot_t relocation_;
  bool allow_move_ = false;
  bool blind_ = false;
  logic::scope_t scope_;
  // Whether the unit seeks combat. `run` sets it, and `test_threats` can still turn it off during
  // movement.
  bool bold_ = true;
  // Set when a skill is to be tried after movement has failed to act: by a timid unit in
  // `skill_phase`, or by `movement` when a side step found no room.
  bool final_skill_ = false;
  // Records that `skill_phase` got past its conditions for acting, so `movement` does not grant a
  // late skill that those conditions had refused.
  bool reached_chosen_test_ = false;
  // Movement phase.
  std::int32_t room_ = -1;
  bool player_seen_ = false;
  targets_t targets_;
  bool found_ = false;
  bool aware_ = false;
  // The value of `seen_turns` before this call changed it, read by `head_for_exit`.
  std::int32_t old_seen_turns_ = 0;
};

const std::vector<stratum::grid_no>& enemy_turn_t::exits_of(std::int32_t room) const {
  // A static empty list lets the function return a reference in this case too.
  static const std::vector<stratum::grid_no> kNone;
  if (floor_ == nullptr || room < 0) return kNone;
  return floor_->room_exit_list(room);
}

bool enemy_turn_t::is_exit(std::int32_t room, logic::cell_t cell) const {
  if (cell == logic::kNoCell) return false;
  const std::vector<stratum::grid_no>& exits = exits_of(room);
  // The binary search relies on the floor keeping a room's exit list in ascending order.
  return std::binary_search(exits.begin(), exits.end(), static_cast<stratum::grid_no>(cell));
}

std::int32_t enemy_turn_t::skill(std::int32_t direction, std::uint32_t min_candidates) {
  logic::warpable_t warp;
  return use_npc_skill(call_.orders, call_.action, unit_, &player_, call_.mode, warp, blind_, relocation_,
                       direction, min_candidates);
}

std::int32_t enemy_turn_t::run() {
  // A reserved relocation rules out walking in this call, so it is fetched before `allow_move_` is
  // worked out. The same slot is handed to each skill attempt.
  relocation_ = make_reserved_relocation(unit_);
  allow_move_ = call_.may_move && !relocation_;
  const unit::vision_t vision = unit_.get_vision();
  blind_ = vision.see_all;
  scope_ = {vision.range, vision.see_all};
  // Must precede `skill_phase`, which decides by boldness whether to use a skill now or put it
  // off.
  bold_ = work_out_boldness();

  if (!blind_) {
    const std::int32_t result = step_reactions();
    if (result != 0) return result;
  }
  std::int32_t result = 0;
  if (skill_phase(result)) return result;

  const bool bold_before_moving = bold_;
  bool move = allow_move_;
  // A mark without passive 28 is stale and is cleared; one that is still backed by the passive
  // holds the unit in place.
  if (move && ai_.mark != 0 && !unit_.has_passive(28)) ai_.mark = 0;
  if (move && ai_.mark != 0) move = false;
  if (move && !logic::may_move(unit_)) move = false;
  // Walking waits for phase 2. A timid unit that could have walked returns here and does not use
  // its postponed skill yet, while a bold one merely loses the move.
  if (move && call_.phase < 2) {
    if (!bold_before_moving) return 0;
    move = false;
  }
  if (move && movement()) return -1;

  // Reached when movement was not allowed or did nothing; a successful move has already returned.
  if (!final_skill_) return 0;
  return skill(-1, is_boss_enemy(unit_) && call_.phase == 2 ? 3 : 2);
}

bool enemy_turn_t::work_out_boldness() {
  // While another living unit is waiting in the queue, passive 52 is not consulted and the unit
  // counts as bold.
  if (world_.next_living_in_queue()) return true;
  // Status exists for enemy kinds alone; other NPC kinds pass null to the check.
  const auto* enemy = is_enemy_kind(unit_) ? static_cast<const unit::enemy_unit_t*>(&unit_) : nullptr;
  const unit::npc_status_t* status = enemy != nullptr ? &enemy->get_npc_status() : nullptr;
  return !unit_.each_passive(52, [this, status](const info::passiveinf_t& record) {
    return shies_from_combat(record, unit_.type, status);
  });
}

std::int32_t enemy_turn_t::step_reactions() {
  logic::side_step_t& side = ai_.side_step;
  // A dirty tactic is refreshed before use, because `data` and `param` are read straight
  // afterwards.
  if (side.dirty) side.refresh(unit_);
  // This may choose a foe but makes no step; `side_step` takes the choice up during movement.
  if (side.data && call_.phase == 1 && call_.mode == 1) side.data->try_step(side.param, unit_, player_);
  logic::back_step_t& back = ai_.back_step;
  if (back.dirty) back.refresh(unit_);
  // Keeps back steps apart: after one in turn 10 the test holds again from turn 13, as 10 + 2 <
  // 13.
  if (back.data && call_.phase == 1 && ai_.back_step_turn + 2 < turn_number())
    back.data->try_step(back.param, unit_, player_);
  const std::shared_ptr<unit::unit_t> foe = back.take_chosen();
  // The foe was chosen earlier and may since have died or moved off, so contact is tested again.
  if (!foe || !turn::areas_touch(*foe, unit_)) return 0;
  return back_step(*foe);
}

std::int32_t enemy_turn_t::back_step(unit::unit_t& foe) {
  const std::int32_t away = direction_away(unit_.area, foe.area);
  const info::skillinf_t* record = info::find_skillinf(kBackStepSkill);
  if (away == -1 || record == nullptr) return 0;
  // The unit faces the foe while it retreats: with away at 6, facing is 2.
  const std::int32_t facing = (away + 4) % 8;
  std::uint8_t turned = unit_.dir != facing ? 1 : 0;
  unit_.dir = facing;
  logic::use_context_t use(record, 0, {}, 0);
  const std::uint8_t options = 0x03;
  const std::int32_t forced = (record->flags_87 & 0x40) != 0 ? 1 : 0;
  const std::int32_t result = logic::execute_skill(call_.orders, call_.action, unit_, turned, use, nullptr,
                                                   forced, call_.mode == 2 ? 1 : 0, nullptr, &options,
                                                   nullptr, nullptr, nullptr, nullptr, 0, 0);
  // A failed skill is neither logged nor dated, so it does not hold off the next attempt.
  if (result == 0) return 0;
  log_back_step();
  ai_.back_step_turn = turn_number();
  return result;
}

void enemy_turn_t::log_back_step() {
  bt_message_t message = get_bt_message(kBackStepMessage, 0);
  unit::fill_unit_name(message, unit_);
  // Going through `c_str` ends the text at its first null character, and a text that is empty
  // after that produces no log order.
  const std::string text = to_narrow_text(message).c_str();
  if (text.empty()) return;
  std::shared_ptr<act::log_t> order = logic::make_log_order(std::make_shared<const std::string>(text));
  logic::set_single_subject(*order, unit_.serial, 1);
  logic::push_order(call_.orders, std::move(order));
}

// True when the phase ended the turn with `result`.
bool enemy_turn_t::skill_phase(std::int32_t& result) {
  if (!call_.first_pass || call_.phase < 1 || !logic::may_act(unit_)) return false;
  // A unit that has already waited acts in mode 2 only with passive 27 and a positive answer from
  // its records.
  if (call_.mode == 2 && ai_.waited) {
    const bool may_wait_on =
        unit_.has_passive(27) &&
        unit_.each_passive(27, [](const info::passiveinf_t& record) { return record.value_id <= 0; });
    if (!may_wait_on) return false;
  }
  reached_chosen_test_ = true;
  // A living foe chosen for a side step or back step takes precedence, so no skill is used here
  // and `final_skill_` stays false.
  if (chosen_alive(ai_.side_step) || chosen_alive(ai_.back_step)) return false;
  // A timid unit moves first and falls back on a skill only if that does nothing.
  if (!bold_) {
    final_skill_ = true;
    return false;
  }
  final_skill_ = false;
  const bool heavy = call_.phase == 2 && (is_boss_enemy(unit_) || info_bit(unit_, 0x4a, 0x20));
  // Bosses and units with the info bit ask for three candidates in phase 2 instead of two.
  const std::uint32_t min_candidates = heavy ? 3 : 2;
  result = skill(-1, min_candidates);
  if (result != 0) return true;
  // A second try along the stored direction, provided it was stored in this very turn; an older
  // one no longer says where the target is.
  if (call_.phase == 2 && ai_.targeted_dir != -1 &&
      ai_.targeted_turn == static_cast<std::uint32_t>(turn_number())) {
    // The scope is held in a local so that it stays open for the whole skill call and closes after
    // it.
    const std::shared_ptr<turn::scope_record_t> scope = turn::acquire_command_scope();
    result = skill(ai_.targeted_dir, min_candidates);
    if (result != 0) return true;
  }
  return false;
}

// True when the unit moved or chose to stand: the turn ends with -1.
bool enemy_turn_t::movement() {
  // The room comes first, since both the sight test and the collecting of targets depend on it.
  room_ = room_of(unit_);
  player_seen_ = logic::is_active_unit(player_) && sees(player_, room_);
  targets_ = logic::collect_units_by_room(world_, unit_, room_, scope_);
  found_ = !targets_.empty();
  // Saved before the update. After sight is lost `seen_turns` goes 2, 1, 0 over successive
  // movement phases, so the old value is still positive in the first two of them.
  old_seen_turns_ = ai_.seen_turns;
  if (found_) {
    aware_ = true;
    ai_.seen_turns = 2;
  } else {
    // With nobody in sight the player stands in as the one target, though `found_` stays false.
    // `pursue` therefore ignores the entry, but the room tests in `refresh_pursuit` and
    // `update_pursuit` still notice a player in the same room.
    targets_.emplace(room_of(player_), player_.shared_unit());
    aware_ = player_seen_;
    ai_.seen_turns = aware_ ? 2 : std::max(ai_.seen_turns - 1, 0);
  }
  if (blind_) return wander_blind() || corridor_or_room();

  if (aware_ || on_alert()) {
    // Can turn `bold_` off, so it has to run before `flee` and before the choice between pursuing
    // and keeping away.
    if (info_bit(unit_, 0x46, 0x10)) test_threats();
    if (flee()) return true;
  }
  update_pursuit();
  if (ai_.pursuit_turns > 0) {
    --ai_.pursuit_turns;
    if (!bold_) {
      if (keep_away_step(call_.orders, unit_, call_.mode, player_)) return true;
    } else {
      bool foe_beside = false;
      if (side_step(foe_beside)) return true;
      if (foe_beside) {
        // The side step failed with the foe still adjacent, so a skill is allowed after all,
        // provided `skill_phase` got past its conditions and no chosen foe is left. It is used
        // only if the move below does nothing.
        final_skill_ = reached_chosen_test_ && !chosen_alive(ai_.side_step) && !chosen_alive(ai_.back_step);
        ai_.patrol_count = 0;
        return corridor_or_room();
      }
      if (pursue()) return true;
    }
  }
  if (patrol()) return true;
  return corridor_or_room();
}

bool enemy_turn_t::wander_blind() {
  const std::int32_t option = call_.mode == 2 ? 3 : 0;
  // In a corridor the cell ahead is the sole candidate. In a room the present direction is put
  // first, so the unit tends to walk straight on and turns when it cannot.
  step_candidates_loan_t candidates = room_ == -1 ? lend_step_candidates() : collect_step_candidates(unit_);
  if (room_ == -1)
    candidates->push_back(make_step_candidate({unit_.area.x0, unit_.area.z0}, unit_.dir));
  else
    put_direction_first(*candidates, unit_.dir);
  return try_step_candidates(call_.orders, unit_, call_.mode, 0, *candidates, option) != 0;
}

// A unit that could strike this one with a plain attack (passive-86 value 0x22000001) makes
// it timid.
void enemy_turn_t::test_threats() {
  std::pmr::set<const unit::unit_t*> tested(turn_pool(&world_));
  auto test = [this, &tested](unit::unit_t& other) {
    // One unit can turn up both among the targets and in the notification below; the set tests it
    // once. After the first threat the remaining units are skipped.
    if (!bold_ || !tested.insert(&other).second) return;
    if (other.take_passive86_set().attack_id == kStandardAttackSkill && can_attack(other, unit_))
      bold_ = false;
  };
  for (const auto& [room, target] : targets_)
    if (target) test(*target);
  logic::notify_units_for_enemy(world_, test);
}

bool enemy_turn_t::flee() {
  if (bold_) {
    // Regained boldness cancels what is left of the flight.
    ai_.flee_turns = 0;
    return false;
  }
  if (ai_.flee_turns <= 0) return false;
  --ai_.flee_turns;
  // Keeps at least two pursuit turns; for a timid unit these lead to `keep_away_step` when fleeing
  // finds no step.
  ai_.pursuit_turns = std::max(ai_.pursuit_turns, 2);
  // Fleeing works from a room, so entering a corridor ends it.
  if (room_ == -1) {
    ai_.flee_turns = 0;
    return false;
  }
  return flee_step(call_.orders, unit_, call_.mode, room_, player_);
}

// Sharing a room with a target gives the full 15 turns whatever `how` says. Otherwise a positive
// `how` sets `turns` outright, 0 sets them only if an active target is in sight, and a negative
// one leaves the count alone.
void enemy_turn_t::refresh_pursuit(std::int32_t how, std::int32_t turns) {
  ai_.alerted = false;
  if (room_ != -1 && targets_.contains(room_) && !blind_) {
    ai_.pursuit_turns = kPursuitTurns;
  } else if (how > 0) {
    ai_.pursuit_turns = turns;
  } else if (how == 0) {
    const bool any_seen = std::any_of(targets_.begin(), targets_.end(), [this](const auto& entry) {
      return entry.second && logic::is_active_unit(*entry.second) && sees(*entry.second, room_);
    });
    if (any_seen) ai_.pursuit_turns = turns;
  }
  // Applied last, so it overrides the counts set above: a unit in a corridor whose front history
  // cell lies in a room starts without pursuit and follows the corridor.
  if (room_ == -1 && !ai_.history.empty() && room_of_cell(ai_.history.front()) != -1) ai_.pursuit_turns = 0;
}

void enemy_turn_t::update_pursuit() {
  if (on_alert()) {
    // On alert a negative count becomes positive and zero becomes 1, so an aware unit always
    // pursues: -3 gives 3. An unaware one stops.
    ai_.pursuit_turns = aware_ ? std::max(std::abs(ai_.pursuit_turns), 1) : 0;
  } else if (ai_.pursuit_turns == 0 && ai_.patrol_count == 0) {
    // Neither pursuing nor patrolling. An unaware unit passes -1 and so starts a pursuit only if
    // its room holds a target.
    refresh_pursuit(aware_ ? 1 : -1, 1);
  } else if (ai_.alerted && aware_) {
    refresh_pursuit(1, 1);
  } else if (bold_ && ai_.pursuit_turns < 3) {
    if (room_ != -1 && targets_.contains(room_) && !blind_) {
      ai_.pursuit_turns = kPursuitTurns;
    } else if (aware_) {
      ai_.pursuit_turns = 1;
    }
  }
  ai_.alerted = false;
}

bool enemy_turn_t::side_step(bool& foe_beside) {
  const std::shared_ptr<unit::unit_t> foe = ai_.side_step.take_chosen();
  if (!foe || !turn::areas_touch(*foe, unit_)) return false;
  // Set before a step is tried, so that on failure the caller can tell an adjacent foe from none.
  foe_beside = true;
  const step_candidates_loan_t candidates = collect_step_candidates(unit_);
  const grid_rect_t& there = foe->area;
  const grid_rect_t& here = unit_.area;
  // Keeps the steps that still touch the foe. A one-cell unit stepping to (5, 5) grows to 4..7 on
  // both axes, upper ends exclusive, so a foe at x 6 overlaps and one at x 7 does not.
  std::erase_if(*candidates, [&](const step_candidate_t& candidate) {
    const std::int32_t x = candidate.x;
    const std::int32_t z = candidate.z;
    const grid_rect_t grown{x - 1, z - 1, x + (here.x1 - here.x0) + 1, z + (here.z1 - here.z0) + 1};
    return !(grown.x0 < there.x1 && there.x0 < grown.x1 && grown.z0 < there.z1 && there.z0 < grown.z1);
  });
  if (try_step_candidates(call_.orders, unit_, 2, 1, *candidates, 3) == 0) return false;
  if (call_.mode == 1) {
    if (const info::conditioninf_t* condition = info::find_conditioninf(kSideStepCondition))
      unit_.add_condition(*condition, 1.0);
  }
  // Two more turns of pursuit, given only if an active target is in sight.
  refresh_pursuit(0, 2);
  return true;
}

// The player first (when seen, or while the floor is on alert), then every target in sight.
bool enemy_turn_t::pursue() {
  if (player_seen_ || (on_alert() && logic::is_active_unit(player_))) {
    const grid_rect_t area = player_.area;
    const std::int32_t result =
        run_enemy_action(call_.orders, unit_, call_.mode, 0, 0, player_seen_, room_, area, nullptr);
    if (result > 0) return true;
    if (result < 0) {
      const info::skillinf_t* attack = unit_.get_normal_attack().skillinf;
      // A decision to stay beside the player counts as the turn's move only if the standard attack
      // can target the player; otherwise the other targets get a try.
      if (attack != nullptr && logic::can_target(unit_, player_, *attack)) return true;
    }
  }
  if (!found_) return false;
  // The list holds its own references, so the targets live through the steps below regardless of
  // `targets_`.
  const std::pmr::vector<std::shared_ptr<unit::unit_t>> targets = [this] {
    std::pmr::vector<std::shared_ptr<unit::unit_t>> listed(turn_pool(&world_));
    listed.reserve(targets_.size());
    for (const auto& [room, target] : targets_) listed.push_back(target);
    return listed;
  }();
  for (const auto& target : targets) {
    if (!target) continue;
    const grid_rect_t area = target->area;
    if (run_enemy_action(call_.orders, unit_, call_.mode, 0, 0, true, room_, area, nullptr) != 0)
      return true;
  }
  return false;
}

bool enemy_turn_t::patrol() {
  if (room_ == -1 || on_alert()) {
    ai_.patrol_count = 0;
    return false;
  }
  const std::deque<logic::cell_t>& history = ai_.history;
  // Has the unit just come in from a corridor? Either its front history cell lies in one, or that
  // cell is in this room and the one behind it lies in a corridor.
  const bool entered =
      history.size() >= 2 && (room_of_cell(history[0]) == -1 ||
                              (room_of_cell(history[0]) == room_ && room_of_cell(history[1]) == -1));
  const bool idle = ai_.patrol_count == 0;
  // Entering starts a new patrol even over a running one. The other two cases, a room without
  // exits and an empty history, apply only when none is running.
  if ((idle && exits_of(room_).empty()) || entered || (idle && history.empty())) {
    ai_.patrol_count = info_bit(unit_, 0x48, 0x01) ? 1 : 10 + draw_uniform_int_from(ai_.move_rng, 0, 20);
    // The sign carries the sense of rotation and the magnitude the steps left, so the count runs
    // towards 0 from either side.
    if (ai_.move_rng.test_probability(0.5)) ai_.patrol_count = -ai_.patrol_count;
  }
  if (ai_.patrol_count == 0) return false;

  if (ai_.goal_cell != logic::kNoCell) {
    const grid_point_t goal = logic::cell_point(ai_.goal_cell);
    const grid_rect_t& area = unit_.area;
    const bool beside =
        goal.x >= area.x0 - 1 && goal.x < area.x1 + 1 && goal.z >= area.z0 - 1 && goal.z < area.z1 + 1;
    // A goal in another room is useless, and one within a cell of the unit counts as reached;
    // either way a new one is picked below.
    if (room_at(goal) != room_ || beside) ai_.goal_cell = logic::kNoCell;
  }
  if (ai_.goal_cell == logic::kNoCell) pick_patrol_goal();
  // The goal is copied because the field is cleared when the patrol ends, yet the last step still
  // heads for it, and the field is written again after the step.
  const logic::cell_t goal = ai_.goal_cell;
  ai_.patrol_count += ai_.patrol_count > 0 ? -1 : 1;
  const bool ended = ai_.patrol_count == 0;
  if (ended) {
    ai_.goal_cell = logic::kNoCell;
    ai_.roam_count = 0;
    ai_.waypoints.clear();
  }
  const bool stepped = goal != logic::kNoCell &&
                       step_toward_cell(call_.orders, unit_, call_.mode, 0, 1, logic::cell_point(goal));
  ai_.goal_cell = ended ? logic::kNoCell : goal;
  if (stepped) {
    refresh_pursuit(0, 2);
    ++ai_.roam_count;
    return true;
  }
  if (ended) refresh_pursuit(0, 2);
  return false;
}

// A goal in the next quarter of the room: clockwise for a positive count, anticlockwise for a
// negative one.
void enemy_turn_t::pick_patrol_goal() {
  const grid_rect_t bounds = floor_ != nullptr ? floor_->room_bounds(room_) : grid_rect_t{};
  const std::int32_t w = bounds.x1 - bounds.x0;
  const std::int32_t h = bounds.z1 - bounds.z0;
  const std::int32_t centre_x = bounds.x0 + w / 2;
  const std::int32_t centre_z = bounds.z0 + h / 2;
  // The unit's quarter as two signs; flipping one of them below selects the neighbouring quarter.
  // Note that `side_z` then picks x and `side_x` picks z.
  std::int32_t side_x = unit_.area.x0 >= centre_x ? 1 : -1;
  std::int32_t side_z = unit_.area.z0 >= centre_z ? 1 : -1;
  if (ai_.patrol_count > 0) {
    side_z = -side_z;
  } else {
    side_x = -side_x;
  }
  // The goal lies a quarter or three quarters along each side, give or take a cell. In a 12 by 8
  // room at (0, 0) with the unit at (2, 2) and a positive count, x is 36 / 4 = 9 and z is 8 / 4 =
  // 2, the upper right; a negative count gives (3, 6), the lower left.
  std::int32_t x = bounds.x0 + (side_z >= 0 ? 3 * w : w) / 4 + draw_uniform_int_from(ai_.move_rng, -1, 1);
  std::int32_t z = bounds.z0 + (side_x >= 0 ? 3 * h : h) / 4 + draw_uniform_int_from(ai_.move_rng, -1, 1);
  // The random cell can push the goal over the outer edge of a small room; upper bounds are
  // exclusive, hence the - 1.
  x = x < centre_x ? std::max(x, bounds.x0) : std::min(x, bounds.x1 - 1);
  z = z < centre_z ? std::max(z, bounds.z0) : std::min(z, bounds.z1 - 1);
  const stratum::grid_no cell = to_grid_no({x, z});
  ai_.goal_cell = cell < 0 ? logic::kNoCell : static_cast<logic::cell_t>(cell);
}

bool enemy_turn_t::corridor_or_room() { return room_ == -1 ? follow_the_corridor() : head_for_exit(); }

bool enemy_turn_t::follow_the_corridor() {
  const std::int32_t followed = follow_corridor(call_.orders, unit_, call_.mode);
  if (followed == 1) return true;
  // Of the two results without a step, -1 ends the attempt here, and 0 goes on to the choice
  // below.
  if (followed == -1) return false;
  if (bold_ && ai_.move_rng.test_probability(0.5)) {
    const grid_rect_t area = player_.area;
    // Standing still is left out by the 1 for `no_stay`, and with `strict` 0 the straight approach
    // remains as the last resort.
    return run_enemy_action(call_.orders, unit_, call_.mode, 1, 0, aware_, -1, area, nullptr) != 0;
  }
  return keep_away_step(call_.orders, unit_, call_.mode, player_);
}

bool enemy_turn_t::head_for_exit() {
  if (bold_ && on_alert()) return pursue();
  if (bold_ && old_seen_turns_ > 0) {
    const logic::pc_t* pc = player_.get_pc();
    const logic::cell_t exit = pc != nullptr ? pc->exit_cell : logic::kNoCell;
    // Shortly after losing sight of the target the unit heads for the exit recorded on the
    // player's side, provided it belongs to this room.
    if (exit != logic::kNoCell && exit != ai_.goal_cell && is_exit(room_, exit)) ai_.goal_cell = exit;
  }
  // After 100 counted steps without a reset the route is renewed: an exit as goal is kept and the
  // waypoints are cleared, while any other goal is dropped along with the waypoints that are not
  // exits of this room.
  if (++ai_.roam_count >= kRoamReset) {
    ai_.roam_count = 0;
    if (is_exit(room_, ai_.goal_cell)) {
      ai_.waypoints.clear();
    } else {
      ai_.goal_cell = logic::kNoCell;
      std::erase_if(ai_.waypoints, [this](logic::cell_t cell) { return !is_exit(room_, cell); });
    }
  }
  return leave_room_step(call_.orders, unit_, call_.mode, room_);
}

}  // namespace

std::int32_t run_enemy_turn(const turn::npc_call_t& call) {
  auto* npc = is_npc_kind(call.unit) ? static_cast<unit::npc_unit_t*>(&call.unit) : nullptr;
  logic::ai_t* ai = npc != nullptr ? npc->get_ai() : nullptr;
  // These tests must come before the construction below, which dereferences the player and the
  // owner.
  if (ai == nullptr || call.player == nullptr || call.unit.owner == nullptr) return 0;
  enemy_turn_t turn(call, *npc, *ai);
  return turn.run();
}

}  // namespace velkor::battle::npc
