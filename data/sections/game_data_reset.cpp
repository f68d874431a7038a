/*
 * Takes the running program back to its start state: it stops camp and battle work, drops the
 * optional records, clears the sections and unloads the record tables together with the caches
 * built on them. A load runs it before reading its block, so both begin from the same state. The
 * order counts for the passives, whose caches are dropped near the start and once more after the
 * last table is gone.
 */
#include "data/sections/game_data_reset.h"

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle_records/game_mode_state.h"
#include "data/sections/game_data_block.h"
#include "data/sections/game_sections.h"
#include "data/sections/generator_registry.h"
#include "data/sections/game_variables.h"
#include "data/items/item_prices.h"
#include "data/sections/latest_result.h"
#include "data/passives/passive_caches.h"
#include "data/items/storage_settings.h"
#include "data/party/valet_buildup.h"
#include "data/sections/waiting_reset_steps.h"
#include "device/sound/sound_cache.h"
#include "vlib/records/fld_table_list.h"

namespace {

// The fold over the comma operator unloads the tables one by one, in the order of the template
// arguments.
template <class... Records>
void unload_tables() {
  (velkor::fld_table<Records>().unload(), ...);
}

}  // namespace

void ResetGameData() {
  using namespace velkor;
  using namespace velkor::data;
  waiting_reset::release_camp_and_battle_processes();
  waiting_reset::hide_operation_guide();
  // A load fills these bytes only when its block holds a battle, so bytes left here would pass for
  // the battle of a save without one.
  restored_battle_bytes().clear();
  waiting_reset::clear_operation_guide_queue();
  latest_result_section().clear();
  invalidate_player_passives();
  dungeon_state_holder().reset();
  reserves_holder().reset();
  clear_generator_registry();
  player_status_holder().reset();
  set_ivalue(32, 0);
  // Leaves the optional records, the latest result and the battle bytes alone, which is why these
  // are reset separately above.
  ClearGameDataSections();
  unload_tables<info::unitinf_t, info::growinf_t, info::levelinf_t, info::skillinf_t, info::masterinf_t,
                info::shopinf_t, info::exchangeinf_t, info::floorinf_t, info::passiveinf_t,
                info::conditioninf_t, info::difficultyinf_t>();
  reset_difficulty_cache();
  unload_tables<info::mazeinf_t, info::captureinf_t, info::deviltryinf_t, info::removerinf_t,
                info::droppedinf_nml_dungeon_t, info::droppedinf_kaeraz1_t, info::droppedinf_kaeraz2_t,
                info::droppedinf_kodoku1_t, info::droppedinf_veryeasy_t, info::droppedinf_easy_t,
                info::droppedinf_normal_t, info::droppedinf_hard_t, info::droppedinf_nightmare_t>();
  waiting_reset::drop_party_scale();
  unload_tables<info::expansioninf_t>();
  waiting_reset::release_battle_parameters();
  ask_storage_settings_again();
  battle::reset_game_mode_state();
  sound::reset_cache();
  unload_tables<sound::voiceinf_t>();
  reset_bt_text();
  unload_tables<imageinf_t, charcodeinf_t, stratum::roominf_t>();
  waiting_reset::reset_floor_parameter_cache();
  unload_tables<stratum::fieldinf_t, Interface::singlyinf_t, Interface::effectinf_t, Interface::actorinf_t>();
  waiting_reset::drop_range_table();
  waiting_reset::clear_damage_and_motion_maps();
  battle::config().reset();
  clear_buildup_cost_table();
  // The passive tables cached since the invalidation above point into the tables just unloaded.
  drop_passive_caches();
}
