#pragma once
// What scripts and the battle ask about floors: the floor a run starts on with its game mode,
// the entry floor of a stage, a floor's terrain and names, and the direction toward the player.
#include <cstddef>
#include <cstdint>

#include "vlib/text/basic_string.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle {

// A floor's stage field record; always valid.
struct terrain_t {
  stratum::fieldinf_t field;
  bool valid = true;
};
terrain_t get_terrain(const info::floorinf_t& record);
// 1, 2 or 3 for the special stages 0x25100008 to 0x2510000A, 0 for any other record or none:
// the column of the per-stage values of the difficulty records.
std::size_t special_stage_column(const info::floorinf_t* record);

// `floor` is a key or a stage id. Sets the game mode (the special dungeons by stage) and makes
// the floor current; the stage id, 0 with one log line when there is no such floor.
std::int32_t init_floor(std::int32_t floor, std::int32_t use_mode, std::int32_t value, bool flag);
// The key of the first floor of the stage of `id` (a key or a stage id); 0 when none.
std::int32_t find_entry_floor(std::int32_t id);
// The stage id of the record `floor` finds (a key or a stage id); 0 when none.
std::int32_t find_stage_id(std::int32_t floor);
// The key of the first boss floor (progression kind 3) from the record `floor` finds through the
// records that follow it with its stage id; 0 when none.
std::int32_t find_boss_floor(std::int32_t floor);
std::int32_t get_terrain_id(std::int32_t key);
// The stage name, in the named-floor format for floors flagged so; empty without a name.
string_t get_floor_name(std::int32_t key);
// The stage name in the format of the current floor's kind, with the mode word's low half.
string_t get_floor_name_ex(std::int32_t key);
// The direction from the cell (script coordinates) of a unit of that kind toward the player's
// centre; 4 without a battle or player, -1 at the centre itself.
std::int32_t opposite_dir(std::int32_t x, std::int32_t z, std::int32_t unit_id);

}  // namespace velkor::battle
