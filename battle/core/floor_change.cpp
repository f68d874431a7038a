/*
 * Writes a floor record into the script integers of the current floor, settling its kind by the
 * game mode first.
 */
#include "battle/core/floor_change.h"

#include "battle_records/game_mode_state.h"
#include "data/sections/game_variables.h"

namespace velkor::battle {

bool apply_floor_record(const info::floorinf_t& record) {
  const std::uint32_t mode = record.mode_word();
  std::uint32_t kind_word = mode >> 16;
  if ((kind_word & 0xFF) == 3 && (kind_word & 0x400) == 0) kind_word = (kind_word & 0xFF02) | 0x202;
  // Must follow the step above: with maze_rank above 0, the word 0x0003 first becomes 0x0202 and
  // then 0x0003 again, which drops flag 0x200.
  if ((kind_word & 0xFF) == 2 && game_mode_state().maze_rank > 0) kind_word = (kind_word & 0xFD03) | 3;
  data::set_ivalue(18, record.level);
  data::set_ivalue(7, record.id);
  data::set_ivalue(6, static_cast<std::int32_t>((kind_word << 16) | (mode & 0xFFFF)));
  if ((kind_word & 0xFF) != 1) data::set_ivalue(22, 0);
  return true;
}

}  // namespace velkor::battle
