/*
 * Gathers a companion's passive records and works out its statistics and the experience it still
 * needs. The passive list and the statistics both start from a passive table filled from skills,
 * and both take the youkon records from one shared helper. The list holds pointers to the
 * looked-up records rather than copies.
 */
#include "camp/describe/valet_values.h"

#include <algorithm>
#include <limits>

#include "data/party/valet_records.h"
#include "data/passives/condition_map.h"
#include "data/passives/passive_table.h"
#include "data/passives/status_passives.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

// More levels than any youkon table lists; a damaged value cannot make the walk long.
constexpr int32_t kYoukonLevelCeiling = 255;

// Entry 0 of the array is never read. Levels add up: value 3 for kind 2 takes the records of ids
// 0x2C010201, 0x2C010202 and 0x2C010203, while zero or less takes none.
void append_youkon_passives(std::vector<const info::passiveinf_t*>& into, const int32_t youkon[4]) {
  for (int32_t kind = 1; kind <= 3; ++kind) {
    // The cap also keeps ids apart: level 255 of kind 1 gives 0x2C0101FF, the last id before kind
    // 2's range.
    const int32_t top = std::min(youkon[kind], kYoukonLevelCeiling);
    for (int32_t level = 1; level <= top; ++level) {
      for (const info::passiveinf_t& record : info::equal_range_passiveinf(youkon_ability_id(kind, level))) {
        into.push_back(&record);
      }
    }
  }
}

}  // namespace

std::vector<const info::passiveinf_t*> own_passives(int32_t race) {
  std::vector<const info::passiveinf_t*> records;
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(race)) records.push_back(&record);
  return records;
}

std::vector<const info::passiveinf_t*> valet_passives(int32_t race, int32_t level, int32_t rank,
                                                      const int32_t youkon[4]) {
  data::passive_table_t table;
  data::fill_unit_passives(table, race, info::mastered_skills(race, level, rank));
  std::vector<const info::passiveinf_t*> records;
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(race)) {
    // Table order, not the hash order of the table.
    const auto [first, last] = table.equal_range(static_cast<info::passive>(record.kind));
    // Compares addresses, so another record of the same kind does not make this one count as held.
    if (std::any_of(first, last, [&record](const auto& entry) { return entry.second.first.record == &record; })) {
      records.push_back(&record);
    }
  }
  append_youkon_passives(records, youkon);
  return records;
}

data::status_values_t valet_status(const info::unitinf_t& unit, int32_t level, const std::vector<info::skill_ref_t>& skills,
                                   const int32_t youkon[4]) {
  data::passive_table_t table;
  data::fill_unit_passives(table, unit.id, skills);
  std::vector<const info::passiveinf_t*> youkon_records;
  append_youkon_passives(youkon_records, youkon);
  for (const info::passiveinf_t* record : youkon_records) {
    table.append(static_cast<info::passive>(record->kind), {data::passive_t{record->owner_id, record->selector, record}, 1u});
  }
  const data::status_values_t base = data::base_status_at_level(unit, level, false, false, false);
  return data::apply_status_passives(table, base);
}

int32_t valet_needed_experience(const data::valet_record_t& record) {
  const int32_t level = record.level.level;
  // The second test keeps level + 1 below from overflowing.
  if (level >= data::get_valet_level_limit() || level >= std::numeric_limits<int32_t>::max()) return 0;
  const int32_t next = info::experience_for_level(level + 1);
  // The largest int32 marks the end of the experience table.
  if (next == std::numeric_limits<int32_t>::max()) return 0;
  // Widened to 64 bits so that a negative stored experience cannot overflow. With next 500 and
  // experience 620 the result is -120, returned as 0.
  const int64_t needed = static_cast<int64_t>(next) - record.level.experience;
  return needed > 0 ? static_cast<int32_t>(std::min<int64_t>(needed, std::numeric_limits<int32_t>::max())) : 0;
}

}  // namespace velkor::camp
