// What every computer-controlled unit shares: its awareness state.
#include "battle/unit/object.h"

namespace velkor::battle::unit {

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

std::int32_t npc_unit_t::update_awareness(bool force) {
  if (!aware_enabled) return 0;
  register_awareness();
  return check_awareness(force);
}

}  // namespace velkor::battle::unit
