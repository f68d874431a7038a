// What every computer-controlled unit shares: its awareness state and the hiding check.
#include <algorithm>

#include "battle/core/controller_hooks.h"
#include "battle/core/rule_calls.h"
#include "battle/core/system.h"
#include "battle/stratum/grid_distance.h"
#include "battle/unit/object.h"

namespace velkor::battle::unit {

namespace {

// A watched-for unit this close makes a hiding unit hide.
constexpr std::int32_t kHidingDistance = 4;

// The battle's postponed checks: units whose first-turn check waits for the controller.
void set_check_postponed(system_t& system, const unit_t& unit, bool postponed) {
  if (postponed)
    system.controller_state.table.emplace(unit.serial, 1);
  else
    system.controller_state.table.erase(unit.serial);
}

}  // namespace

std::vector<std::shared_ptr<unit_t>>& npc_unit_t::aware_npcs() {
  // Never destroyed: a companion kept here would otherwise write the game data from its
  // destructor while the program's statics are being torn down.
  static auto* units = new std::vector<std::shared_ptr<unit_t>>();
  return *units;
}

void npc_unit_t::setup_awareness() {
  aware_enabled = has_passive(91);
  awareness_value = 1.0;
  aware_state = aware_enabled ? -1 : 1;
}

void npc_unit_t::register_awareness() {
  if (aware_state >= 0) return;
  aware_state = 1;
  aware_npcs().push_back(shared_unit());
}

std::int32_t npc_unit_t::update_awareness(std::vector<std::shared_ptr<act::order_t>>& orders, bool force,
                                          unit_t* trigger) {
  if (!aware_enabled) return 0;
  register_awareness();
  const std::int32_t result = check_awareness(force);
  if (result != 0 && rule_calls().update_awareness)
    rule_calls().update_awareness(*this, orders, result, trigger);
  return result;
}

system_t* npc_unit_t::battle_of() const { return owner != nullptr ? owner : current_system(); }

bool npc_unit_t::looks_now() {
  system_t* system = battle_of();
  if (system == nullptr) return false;
  if (!look_requested && system->turn.turn_count <= 1 && !controller_is_ready(*system)) {
    set_check_postponed(*system, *this, true);
    return false;
  }
  look_requested = false;
  set_check_postponed(*system, *this, false);
  return true;
}

bool npc_unit_t::notices(const unit_t& other) {
  if (other.get_raw_hp() < 1.0 || area_distance(area, other.area) > kHidingDistance) return false;
  const system_t* system = battle_of();
  get_ai()->awareness_state = system != nullptr ? system->turn.turn_count : 0;
  return true;
}

std::int32_t npc_unit_t::unnoticed_result(bool force) {
  if (force) return 2;
  const system_t* system = battle_of();
  const std::uint32_t turn = system != nullptr ? system->turn.turn_count : 0;
  // Nobody has been near for more than one turn.
  return get_ai()->awareness_state + 1 >= turn ? 0 : 2;
}

}  // namespace velkor::battle::unit
