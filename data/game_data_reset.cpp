/*
 * Throws away the loaded game state and unloads the record tables, so that nothing read earlier
 * carries over into the next load. Restored battle bytes, the latest result and the state holders
 * go first, then the game data sections and the tables, and last the battle configuration, texts
 * and caches. The order matters at the end, where cached data refers to table records.
 */
#include "data/game_data_reset.h"

#include "battle/bt_config.h"
#include "battle/bt_text.h"
#include "battle/game_mode_state.h"
#include "data/game_data_block.h"
#include "data/game_sections.h"
#include "data/game_variables.h"
#include "data/item_prices.h"
#include "data/latest_result.h"
#include "data/storage_settings.h"
#include "vlib/fld_table_list.h"

namespace {

// The comma fold calls unload() once per listed type, from left to right.
template <class... Records>
void unload_tables() {
  (velkor::fld_table<Records>().unload(), ...);
}

}  // namespace

// Fetch record pointers again after this call instead of keeping old ones across it.
void ResetGameData() {
  using namespace velkor;
  using namespace velkor::data;
  ask_storage_settings_again();
  restored_battle_bytes().clear();
  reset_latest_result();
  dungeon_state_holder().reset();
  player_status_holder().reset();
  reserves_holder().reset();
  set_ivalue(32, 0);
  ClearGameDataSections();
  unload_tables<info::unitinf_t, info::growinf_t, info::levelinf_t, info::skillinf_t, info::masterinf_t,
                info::shopinf_t, info::exchangeinf_t, info::floorinf_t, info::passiveinf_t,
                info::conditioninf_t, info::difficultyinf_t>();
  unload_tables<info::mazeinf_t, info::captureinf_t, info::deviltryinf_t, info::removerinf_t,
                info::droppedinf_nml_dungeon_t, info::droppedinf_kaeraz1_t, info::droppedinf_kaeraz2_t,
                info::droppedinf_kodoku1_t, info::droppedinf_veryeasy_t, info::droppedinf_easy_t,
                info::droppedinf_normal_t, info::droppedinf_hard_t, info::droppedinf_nightmare_t>();
  unload_tables<info::expansioninf_t>();
  battle::reset_game_mode_state();
  unload_tables<sound::voiceinf_t>();
  unload_tables<imageinf_t, charcodeinf_t, stratum::roominf_t, stratum::fieldinf_t, Interface::singlyinf_t,
                Interface::effectinf_t, Interface::actorinf_t>();
  battle::config().reset();
  reset_bt_text();
  reset_difficulty_cache();
  // The cached passive tables point into the tables just unloaded.
  invalidate_player_passives();
}
