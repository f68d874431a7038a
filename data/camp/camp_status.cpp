/*
 * Works out a race's four status values in three separate parts: the base at the player's level,
 * the bonus of status passives and what worn gear adds. The caller gets the base first and hands
 * it to the other two, because their scaled parts are taken from it. Nothing is written back to
 * the stored data.
 */
#include "data/camp/camp_status.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "data/items/item_passives.h"
#include "data/items/item_values.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "data/passives/passive_caches.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int32_t kStatusBonus = 1;

bool worn_by(const item_t& record, int32_t race) {
  return record.info != nullptr && record.is_equipment() && record.wearer == race;
}

void add_status_bonus(status_values_t& bonus, const info::passiveinf_t& record, int32_t count,
                      const status_values_t& base) {
  const int32_t index = record.value_id;
  if (index < 0 || index > 3) return;
  // Scaling uses the base and not the growing bonus, so passives do not compound. With scale 0.1,
  // addend 5, base 200 and count 2 this adds (20 + 5) * 2 = 50.
  bonus[index] += (static_cast<double>(record.scale) * base[index] + static_cast<double>(record.addend)) * count;
}

// The bonus of the table's status passives summed per record in the order of the records'
// addresses, as a map of counts by record would give them, on storage kept between calls.
status_values_t status_bonus_by_record(const passive_table_t& table, const status_values_t& base) {
  thread_local std::vector<std::pair<const info::passiveinf_t*, int32_t>> counts;
  counts.clear();
  auto [first, last] = table.equal_range(passive_kind(kStatusBonus));
  for (auto at = first; at != last; ++at) counts.emplace_back(at->second.first.record, static_cast<int32_t>(at->second.second));
  std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
    // std::less gives a total order even for pointers into unrelated objects, which a plain < does
    // not promise.
    return std::less<const info::passiveinf_t*>()(a.first, b.first);
  });
  status_values_t bonus = {};
  for (size_t at = 0; at < counts.size();) {
    const info::passiveinf_t* record = counts[at].first;
    int32_t count = 0;
    // Sorting has put equal records side by side, so entries with counts 2 and 1 become one count
    // of 3. This loop also moves the outer one forward.
    for (; at < counts.size() && counts[at].first == record; ++at) count += counts[at].second;
    add_status_bonus(bonus, *record, count, base);
  }
  return bonus;
}

}  // namespace

status_values_t stored_base_status(int32_t race) {
  const info::unitinf_t* unit = info::find_unitinf(race);
  if (unit == nullptr) return {};
  return base_status_at_level(*unit, player_progress().level, false, false, false);
}

status_values_t stored_status_bonus(int32_t race, const status_values_t& base) {
  passive_counts_t counts;
  // Only the player race with an existing status record goes on to the loop below; the other cases
  // return straight from the table.
  if (race == get_signed(0)) {
    const shared_passive_table_t table = player_passives();
    if (player_status_holder().exists())
      counts = count_passives_with_extra(kStatusBonus, *table, player_status().passives);
    else
      return status_bonus_by_record(*table, base);
  } else {
    return status_bonus_by_record(*passives_of_race(race), base);
  }
  status_values_t bonus = {};
  for (const auto& [record, count] : counts) add_status_bonus(bonus, *record, count, base);
  return bonus;
}

status_values_t equipment_status(int32_t race, const item_t* candidate, bool compare, const status_values_t& base) {
  status_values_t result = {};
  // Unworn items have wearer 0, so race 0 would match all the loose gear in the bag.
  if (race == 0) return result;
  std::vector<const item_t*> visited;
  for (const item_t& record : bag().records()) {
    // The candidate is recognised by address, so to be left out it must be the bag's own record
    // and not a copy.
    if (!worn_by(record, race) || &record == candidate) continue;
    if (candidate != nullptr && compare && record.item_type() == candidate->item_type()) continue;
    visited.push_back(&record);
  }
  // A candidate that is already worn was skipped above, so it counts once here. Without compare it
  // stays out, which gives the values with it taken off.
  if (candidate != nullptr && compare) visited.push_back(candidate);
  for (const item_t* item : visited) {
    const passive_table_t table = build_passives(*item, 0, true);
    add_to_status(*item, result.data(), base.data(), &table);
  }
  return result;
}

}  // namespace velkor::data
