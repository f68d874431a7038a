#include "data/sections/waiting_reset_steps.h"

#include "battle_records/bt_param.h"
#include "battle_records/range_table.h"
#include "device/sprite/overlay_widgets.h"

namespace velkor::data::waiting_reset {

namespace {
void (*battle_process_release)() = nullptr;
void (*party_scale_drop)() = nullptr;
}  // namespace

void install_battle_process_release(void (*release)()) { battle_process_release = release; }

// The camp and battle processes (one reference each); no camp process exists yet.
void release_camp_and_battle_processes() {
  if (battle_process_release != nullptr) battle_process_release();
}
// The battle's operation guide and its pending entries.
void hide_operation_guide() { HideOverlayWidgets(0.0); }
void clear_operation_guide_queue() { OverlayWidgetQueue().clear(); }
void install_party_scale_drop(void (*drop)()) { party_scale_drop = drop; }
// The battle system's cached party-scale record and its generation stamp: the list points into
// the devil-skill table that the reset unloads.
void drop_party_scale() {
  if (party_scale_drop != nullptr) party_scale_drop();
}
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
