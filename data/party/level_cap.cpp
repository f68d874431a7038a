/*
 * Picks a level cap by kind, from the battle configuration except for kind 2, whose cap is a
 * constant.
 */
#include "data/party/level_cap.h"

#include "battle_records/bt_config.h"
#include "vlib/records/game_records_level.h"

namespace velkor::info {

int32_t level_cap(int32_t kind) {
  if (kind == 0) return ::get_config_int(6, 100);
  if (kind == 2) return kUnitLevelCap;
  return ::get_config_int(8, 100);
}

}  // namespace velkor::info
