/*
 * Answers questions about floors from the floor records, the battle texts and the script integers.
 * A floor may be named by its own key or by a stage id, which is known by its top byte 0x25, and
 * the stage id is what links the floors of one stage. init_floor is the call that changes state:
 * it sets the game mode, then hands the record to apply_floor_record. The name functions fall back
 * to the plain stage name when a format is missing or does not fit, and opposite_dir reads the
 * player of the running battle.
 */
#include "battle/core/floor_info.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "battle_records/bt_text.h"
#include "battle/core/floor_change.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle {

namespace {

bool is_stage_id(std::int32_t id) { return (static_cast<std::uint32_t>(id) >> 24) == 0x25; }

constexpr std::uint16_t kBossFloorKind = 3;

// Two stages share mode 1; special_level is what tells them apart, with 1 for 0x25100008 and 2 for
// 0x25100009.
std::int32_t special_mode(std::int32_t stage) {
  if (stage == 0x25100008 || stage == 0x25100009) return 1;
  if (stage == 0x2510000A) return 3;
  return 0;
}

std::int32_t special_level(std::int32_t stage) {
  switch (stage) {
    case 0x25100008: return 1;
    case 0x25100009: return 2;
    case 0x2510000A: return 3;
    default: return 0;
  }
}

void log_unformatted_name(const string_t& format) {
  GetLogStream() << "battle\\btSystem(-1): warning: floor name format not used. " << format << LOG::log_endl;
}

}  // namespace

terrain_t get_terrain(const info::floorinf_t& record) { return {floor_field_info(record), true}; }

std::int32_t init_floor(std::int32_t floor, std::int32_t use_mode, std::int32_t value, bool flag) {
  std::int32_t mode = 0;
  if (use_mode != 0) {
    std::int32_t stage = 0;
    if (is_stage_id(floor)) {
      // A stage id is taken as it stands, while a key goes through its record. If neither gives a
      // special stage, the mode stays 0.
      stage = floor;
    } else if (const info::floorinf_t* found = info::find_floorinf_by_id(floor)) {
      stage = found->floor_id;
    }
    mode = special_mode(stage);
  }
  // The mode is set before the record is looked up, so a floor that is not found still changes it.
  // The 1 passed here for a special mode is provisional and is replaced once the record is known.
  set_game_mode_state(mode, mode != 0 ? 1 : 0, value, flag);
  const info::floorinf_t* record = info::find_floorinf_by_id(floor);
  if (record == nullptr) {
    GetLogStream() << "battle\\btSystem(-1): error: floor not found. " << std::hex << static_cast<std::uint32_t>(floor)
                   << std::dec << LOG::log_endl;
    return 0;
  }
  // This has to come before apply_floor_record, which reads game_mode_state() to choose between
  // kinds 2 and 3.
  if (mode != 0) set_game_mode_state(mode, special_level(record->floor_id), value, flag);
  apply_floor_record(*record);
  return record->floor_id;
}

std::int32_t find_entry_floor(std::int32_t id) {
  // Each step moves from a key to a stage id, which ends the walk on the next step.
  for (int step = 0; step < 2; ++step) {
    const info::floorinf_t* record = info::find_floorinf_by_id(id);
    if (record == nullptr) return 0;
    if (is_stage_id(id)) return record->id;
    id = record->floor_id;
    // A floor_id without the 0x25 top byte ends the search, so it is not looked up as though it
    // were another key.
    if (!is_stage_id(id)) return 0;
  }
  return 0;
}

std::int32_t find_stage_id(std::int32_t floor) {
  const info::floorinf_t* record = info::find_floorinf_by_id(floor);
  return record != nullptr ? record->floor_id : 0;
}

std::int32_t find_boss_floor(std::int32_t floor) {
  const info::floorinf_t* found = info::find_floorinf_by_id(floor);
  if (found == nullptr) return 0;
  const std::span<info::floorinf_t> records = fld_table<info::floorinf_t>().records();
  // The subtraction turns the found pointer into an index, which needs the lookup to return an
  // element of this same table. The walk stops at the first record of another stage, so a boss
  // floor before the starting record is not found.
  for (auto at = records.begin() + (found - records.data()); at != records.end() && at->floor_id == found->floor_id;
       ++at)
    if ((at->floor_flags & 0xFF) == kBossFloorKind) return at->id;
  return 0;
}

std::int32_t get_terrain_id(std::int32_t key) { return floor_terrain(key); }

string_t get_floor_name(std::int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  if (record == nullptr) return string_t();
  const string_t name = get_bt_text(1, record->floor_id);
  if (name.empty()) return string_t();
  // The format applies only with flag 0x100 set and 0x4000 clear; 0x4100 therefore gives the plain
  // name.
  if ((record->floor_flags & 0x100) != 0 && (record->floor_flags & 0x4000) == 0) {
    const string_t format = get_bt_text(0, 123);
    if (!format.empty()) {
      // The text is checked against the argument list before it is used as a format; one that does
      // not fit is logged and the plain name returned.
      if (data::data_format_fits(format, "s")) return data::format_data_text(format, 's', name.c_str(), 0);
      log_unformatted_name(format);
    }
  }
  return name;
}

string_t get_floor_name_ex(std::int32_t key) {
  const info::floorinf_t* record = info::find_floorinf(key);
  if (record == nullptr) return string_t();
  const string_t name = get_bt_text(1, record->floor_id);
  if (name.empty()) return string_t();
  const auto current = static_cast<std::uint32_t>(data::get_signed(6));
  // The name comes from the key, but the kind comes from the current floor in integer 6, whichever
  // floor was asked for. Kind 3 reads text 122.
  const string_t format = get_bt_text(0, static_cast<std::int32_t>(119 + floor_kind(current)));
  if (format.empty()) return name;
  if (data::data_format_fits(format, "sd"))
    return data::format_data_text(format, name.c_str(), static_cast<std::int32_t>(current & 0xFFFF));
  log_unformatted_name(format);
  return name;
}

std::int32_t opposite_dir(std::int32_t x, std::int32_t z, std::int32_t unit_id) {
  system_t* system = current_system();
  const std::shared_ptr<unit::unit_t> player = system != nullptr ? system->find_player_unit() : nullptr;
  if (!player) return 4;
  // The sum is made in 64 bits so that a coordinate near the integer limit cannot overflow; the
  // invalid coordinate is mapped to its float counterpart instead of being shifted.
  const auto shifted = [](std::int32_t value) {
    return value == kInvalidCoordinate ? invalid_float_coordinate() : static_cast<float>(static_cast<std::int64_t>(value) + 2);
  };
  float gx = shifted(x);
  float gz = shifted(z);
  if (const info::unitinf_t* info = info::find_unitinf(unit_id)) {
    // Half the unit's size less one moves the point from its corner cell to its middle: for size 3
    // at x 10, 10 + 2 + 1 gives 13. Sizes below 1 add nothing.
    const float s = static_cast<float>(std::max(unit::info_int(info, 16) - 1, 0)) * 0.5f;
    gx += s;
    gz += s;
  }
  const float_point_t centre = rect_center(player->area);
  const float dx = centre.x - gx;
  const float dz = centre.z - gz;
  // The quarter turn makes angle 0 point toward negative z: dx 0 and dz -1 give -pi/2 + pi/2. With
  // both differences zero there is no direction, so the invalid value is passed on.
  const float angle = dx == 0.0f && dz == 0.0f ? invalid_float_coordinate() : std::atan2(dz, dx) + 1.5707964f;
  return angle_to_dir(angle);
}

std::size_t special_stage_column(const info::floorinf_t* record) {
  if (record == nullptr) return 0;
  switch (static_cast<std::uint32_t>(record->floor_id)) {
    case 0x25100008u:
      return 1;
    case 0x25100009u:
      return 2;
    case 0x2510000Au:
      return 3;
    default:
      return 0;
  }
}

}  // namespace velkor::battle
