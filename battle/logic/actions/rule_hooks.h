#pragma once
// Calls the rules make into parts of the battle that are built later (the order builders and
// the turn logic's controllers). Until those install theirs, the stand-ins do nothing; tests
// install recording fakes. The condition-change composers are set from the start.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velkor::battle::unit {
class unit_t;
}
namespace velkor::battle::act {
class action_t;
class log_t;
class order_t;
}

namespace velkor::info {
struct skillinf_t;
struct level_result_t;
struct unitinf_t;
}  // namespace velkor::info

namespace velkor::battle::logic {

class log_t;
class use_context_t;

// One target an execution handled: whether the use hit it, and whether it changed form.
struct hit_record_t {
  std::shared_ptr<unit::unit_t> target;
  bool hit = false;
  bool changed = false;
};

struct race_defeat_record_t {
  bool summoned = false;
  bool no_reward = false;
  bool no_item_drop = false;
  float base_experience = 0.0f;
  std::int8_t halving = 0;
};

struct rule_hooks_t {
  // A unit's condition change between the sorted ids before and after, composed into the
  // running action (the default timing of its lines last); the composer unless a test replaces it.
  std::function<void(act::action_t&, unit::unit_t&, const std::vector<std::int32_t>&,
                     const std::vector<std::int32_t>&, std::int32_t)>
      compose_change_log;
  // A unit's passive reaction as orders: (unit serial, ids before, ids after).
  std::function<void(std::int32_t, const std::vector<std::int32_t>&, const std::vector<std::int32_t>&)>
      compose_reaction_orders;
  // A controller word that a condition changes: (unit, condition id, value).
  std::function<void(unit::unit_t&, std::int32_t, std::int32_t)> controller_word;
  // The world's log callback; when empty, lines go to the act record as show-log suborders.
  std::function<void(const std::string&)> log_line;
  // Whether a unit is shown to the player; every unit while no sight is installed.
  std::function<bool(const unit::unit_t&)> is_shown;
  // The condition-change presentation of a unit between two sorted id lists, as orders; the
  // composer unless a test replaces it.
  std::function<void(std::vector<std::shared_ptr<act::order_t>>&, unit::unit_t&,
                     const std::vector<std::int32_t>&, const std::vector<std::int32_t>&)>
      compose_change_orders;
  // The level change order of the order builders: (orders, source unit, second unit or null,
  // unit, level result, flag). Until it is installed a plain change_lv_t is written.
  std::function<void(std::vector<std::shared_ptr<act::order_t>>&, const unit::unit_t&, const unit::unit_t*,
                     const unit::unit_t&, const info::level_result_t&, bool)>
      level_change_order;
  // What a race record gives when one of its units is defeated; none of it until the unit
  // records name these fields.
  std::function<race_defeat_record_t(const info::unitinf_t&)> race_defeat_record;
  // The item id the configured drop list of mutated units gives; 0 for none.
  std::function<std::int32_t()> mutant_drop;
  // A companion leaves or an enemy is released (orders, unit): true when the unit was released.
  std::function<bool(std::vector<std::shared_ptr<act::order_t>>&, unit::unit_t&)> release_orders;
  // The sight code's: the player's sight re-run for a cell index (-1 outside the grid), the
  // step follow-up of an NPC standing on its cell, and the passive-79 aura state of a unit and
  // its controller (empty: unchanged).
  std::function<void(std::vector<std::shared_ptr<act::order_t>>&, unit::unit_t& player, std::int32_t cell)>
      update_sight;
  std::function<void(std::vector<std::shared_ptr<act::order_t>>&, unit::unit_t& npc, std::int32_t cell)>
      run_cell_reactions;
  std::function<std::optional<bool>(const unit::unit_t&, log_t&, bool has_passive79)> update_aura79_state;
  // The turn logic's answer to a use given a weapon-flick slot: (user, context, targets handled).
  // Until it is installed no weapon is knocked away.
  std::function<bool(unit::unit_t&, const use_context_t&, const std::vector<hit_record_t>&)>
      weapon_flick_check;
};

rule_hooks_t& rule_hooks();

}  // namespace velkor::battle::logic
