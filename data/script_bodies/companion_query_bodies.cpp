/*
 * Answers questions about companions by joining the companion table and the active set with the
 * race, experience and mastery records, and removes a companion from the stores that hold it. The
 * queries give a missing companion or record 0, false, an empty list or, for the level band, level
 * 1. Only erase_valet writes.
 */
#include "data/script_bodies/companion_query_bodies.h"

#include <algorithm>
#include <climits>

#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/game_records_level.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int32_t kCompanionKind = 1;
constexpr uint32_t kGrowthBit = 0x400;      // bit 2 of byte 73 of the race record
constexpr int16_t kYourikiRankSkill = 32767;  // first short of a mastery entry
constexpr int32_t kLastYourikiRank = 15;

}  // namespace

bool is_valet_exist(int32_t race) { return race != 0 && has_valet(race); }

bool is_valet_active(int32_t race) { return race != 0 && active_valets().count(race) != 0; }

int32_t get_valet_exp(int32_t race) {
  const valet_record_t* record = race != 0 ? peek_valet(race) : nullptr;
  return record != nullptr ? record->level.experience : 0;
}

int32_t get_valet_min_level(int32_t race) {
  const info::unitinf_t* unit = info::find_unitinf(race);
  return unit != nullptr && unit->kind == kCompanionKind ? unit->minimum_level : 0;
}

int32_t get_tender_exp(int32_t race) {
  const valet_record_t* record = race != 0 ? peek_valet(race) : nullptr;
  // The upper bound keeps level + 1 from overflowing, and the lower one turns a stored level below
  // 1 into 1.
  const int32_t level = std::clamp(record != nullptr ? record->level.level : 1, 1, INT32_MAX - 1);
  const int32_t low = info::experience_for_level(level);
  const int32_t high = info::experience_for_level(level + 1);
  // INT32_MAX at either edge means the table has no such level; subtracting it would report a huge
  // band at the top level.
  if (low == INT32_MAX || high == INT32_MAX) return 0;
  // Edges of 100 and 250 give 150; a table that falls from one level to the next gives 0.
  return static_cast<int32_t>(std::max<int64_t>(0, int64_t{high} - low));
}

bool erase_valet(int32_t race) {
  if (race == 0) return false;
  // Each store is asked first, so modify() runs only when there is an entry to take out.
  if (active_valets().count(race) != 0) active_valets_section().modify().erase(race);
  if (player_status_t* status = player_status_holder().find(); status != nullptr && status->get().valets.count(race) != 0)
    status->get_for_write().valets.erase(race);
  if (has_valet(race)) valets_section().modify().erase(race);
  return true;
}

std::vector<int32_t> valet_races(int32_t race) {
  std::vector<int32_t> races;
  if (race == 0) {
    for (const auto& [key, record] : valets()) races.push_back(key);
  } else if (has_valet(race)) {
    races.push_back(race);
  }
  return races;
}

bool any_valet_at_level_limit() {
  const int32_t limit = get_valet_level_limit();
  for (const auto& [race, record] : valets()) {
    // A companion above the limit counts as well as one exactly on it.
    if (race != 0 && record.level.level >= limit) return true;
  }
  return false;
}

bool is_active_youriki(int32_t race) {
  if (race == 0) return true;
  const info::unitinf_t* unit = info::find_unitinf(race);
  // A race without a record is false, unlike race 0, which was answered before the lookup.
  return unit != nullptr && (unit->flags2 & kGrowthBit) == 0;
}

int32_t get_youriki_rank_skill(int32_t race, int32_t rank) {
  if (rank < 1 || rank > kLastYourikiRank) return 0;
  const info::masterinf_t* mastery = info::find_masterinf(race);
  if (mastery == nullptr) return 0;
  for (const info::masterinf_t::entry_t& entry : mastery->entries) {
    // Entries are scanned in stored order, so the first of several skills at one rank wins.
    if (entry.from == kYourikiRankSkill && entry.to == rank) return entry.skill_id;
  }
  return 0;
}

}  // namespace velkor::data
