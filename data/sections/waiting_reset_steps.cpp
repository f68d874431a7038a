#include "data/sections/waiting_reset_steps.h"

#include "battle/bt_param.h"
#include "battle/range_table.h"

namespace velkor::data::waiting_reset {

namespace {
void (*battle_process_release)() = nullptr;
}  // namespace

void install_battle_process_release(void (*release)()) { battle_process_release = release; }

// The camp and battle processes (one reference each); no camp process exists yet.
void release_camp_and_battle_processes() {
  if (battle_process_release != nullptr) battle_process_release();
}
// The battle's operation guide and its pending entries.
void hide_operation_guide() {}
void clear_operation_guide_queue() {}
// The battle system's cached party-scale record and its generation stamp.
void drop_party_scale() {}
// "btParam".
void release_battle_parameters() { battle::reset_bt_param(nullptr); }
// The floor-parameter lookup's cached floor value.
void reset_floor_parameter_cache() {}
// "btRange".
void drop_range_table() { battle::logic::drop_range_table(); }
// The damage presentation map and "btMotion".
void clear_damage_and_motion_maps() {}
// The battle turn logic's map from 64-bit keys to 64-bit values.
void clear_turn_logic_map() {}

}  // namespace velkor::data::waiting_reset
