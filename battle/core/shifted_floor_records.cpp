// The floor records whose counts apply to the set-up: the current floor's record shifted within
// its thousand by an offset that the difficulty gives for the current floor kind.
#include <cstring>

#include "battle_records/difficulty_records.h"
#include "battle_records/floor_records.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"

namespace velkor::battle {

namespace {

const std::uint8_t* difficulty_bytes(const system_t& system) {
  const info::difficultyinf_t* record = system.difficulty ? system.difficulty : &info::default_difficultyinf();
  return reinterpret_cast<const std::uint8_t*>(record);
}

// Which of a group's four bytes belongs to the current floor's kind.
std::size_t kind_column(const system_t& system) {
  return special_stage_column(system.floor_state ? system.floor_state->floor : nullptr);
}

std::int32_t group_offset(const system_t& system, std::size_t group) {
  return static_cast<std::int8_t>(difficulty_bytes(system)[group + kind_column(system)]);
}

// The first of six {floor number, four offsets} entries whose number reaches the current
// floor's; a zero number ends the table.
std::int32_t threshold_offset(const system_t& system) {
  const std::uint8_t* table = difficulty_bytes(system) + 76;
  const auto floor_no = static_cast<std::int16_t>(system.floor_state ? system.floor_state->mode_word & 0xFFFF : 0);
  for (int entry = 0; entry < 6; ++entry) {
    std::int16_t limit;
    std::memcpy(&limit, table + entry * 6, sizeof limit);
    if (limit == 0) break;
    if (limit >= floor_no) return static_cast<std::int8_t>(table[entry * 6 + 2 + kind_column(system)]);
  }
  return 0;
}

const info::floorinf_t* cached(system_t& system, std::optional<const info::floorinf_t*>& slot, std::int32_t offset) {
  if (!slot) slot = system.shifted_floor_record(offset);
  return *slot;
}

}  // namespace

const info::floorinf_t* system_t::shifted_floor_record(std::int32_t offset) {
  const info::floorinf_t* current = floor_state ? floor_state->floor : nullptr;
  if (offset == 0 || !floor_state) return current;
  const auto key = static_cast<std::int32_t>(floor_state->floor_key);
  const std::int32_t step = offset > 0 ? -1 : 1;
  for (std::int64_t id = static_cast<std::int64_t>(key) + offset;; id += step) {
    if (id >= INT32_MIN && id <= INT32_MAX) {
      const info::floorinf_t* record = info::find_floorinf(static_cast<std::int32_t>(id));
      if (record != nullptr && record->id / 1000 == key / 1000) return record;
    }
    if (id == key) break;
  }
  return current;
}

const info::floorinf_t* system_t::get_item_floor_record() {
  return cached(*this, item_floor_record, threshold_offset(*this));
}
const info::floorinf_t* system_t::get_trap_floor_record() { return cached(*this, trap_floor_record, group_offset(*this, 112)); }
const info::floorinf_t* system_t::get_reward_floor_record() {
  return cached(*this, reward_floor_record, group_offset(*this, 116));
}
const info::floorinf_t* system_t::get_aux_floor_record() { return cached(*this, aux_floor_record, group_offset(*this, 120)); }

}  // namespace velkor::battle
