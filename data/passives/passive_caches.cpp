/*
 * Builds passive tables on first use, keeps them for reuse, and answers queries that join a table
 * with up to two condition maps. The player's table and those of the other races live in one
 * process-wide cache, while a unit's table lives in a slot its caller owns. A cached table does
 * not follow later changes to the bag or the variables, so drop_passive_caches has to run before a
 * fresh one is built. The queries pick the entries of one kind from the table first and then from
 * the condition maps.
 */
#include "data/passives/passive_caches.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "data/items/item_passives.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"

namespace velkor::data {
namespace {

constexpr int32_t kCommonPassives = 0x2c000001;
constexpr int32_t kUnitConditionPassives = 0x24010003;
constexpr int32_t kSharedWithRace = 61;

struct passive_cache_t {
  shared_passive_table_t player;
  std::unordered_map<int32_t, shared_passive_table_t> races;
};

passive_cache_t& cache() {
  static passive_cache_t instance;
  return instance;
}

// Each condition entry adds 1 whatever its remaining time, so two entries from the same record add
// 2. Entries without a source are skipped.
void add_extra(passive_counts_t& counts, int32_t kind, const condition_map_t& extra) {
  auto [first, last] = extra.equal_range(passive_kind(kind));
  for (auto at = first; at != last; ++at)
    if (at->second.source != nullptr) counts[at->second.source] += 1;
}

void add_extra_records(std::vector<const info::passiveinf_t*>& records, int32_t kind, const condition_map_t& extra) {
  auto [first, last] = extra.equal_range(passive_kind(kind));
  for (auto at = first; at != last; ++at)
    if (at->second.source != nullptr) records.push_back(at->second.source);
}

bool offer_extra(int32_t kind, const condition_map_t* extra, const passive_predicate_t& predicate) {
  if (extra == nullptr) return false;
  auto [first, last] = extra->equal_range(passive_kind(kind));
  for (auto at = first; at != last; ++at)
    if (at->second.source != nullptr && predicate(*at->second.source)) return true;
  return false;
}

// On the player's table a missing extra map means the player-status record's conditions;
// without that record there is none.
const condition_map_t* extra_or_player_status(const passive_table_t& table, const condition_map_t* extra) {
  // The player's table is recognised by its address, not its content. A table still held after
  // drop_passive_caches no longer matches, and a missing extra map then stays missing.
  if (extra != nullptr || &table != cache().player.get()) return extra;
  player_status_t* status = player_status_holder().find();
  return status != nullptr ? &status->get().passives : nullptr;
}

}  // namespace

void build_race_passives(passive_table_t& table, int32_t race) {
  insert_passives_of(kCommonPassives, table, 1);
  insert_passives_of(race, table, 1);
  // Variable 16 names the one race that also receives the passives of the id in variable 15.
  if (get_signed(16) == race) insert_passives_of(get_signed(15), table, 1);
  // Collects gear worn by other races apart from the main table, because only one kind of its
  // passives is passed on below.
  passive_table_t others;
  for (const item_t& record : bag().records()) {
    item_passives(record, table, race, false);
    ability_passives(record, table, race, false);
    if (record.info != nullptr && (record.info->flags1 & info::unitinf_t::kFeedsKind61) && record.is_equipment() &&
        record.wearer != 0 && record.wearer != race)
      item_passives(record, others, record.wearer, false);
  }
  // Only kind 61 entries cross over to this race, with their counts; the rest of the side table is
  // discarded.
  auto [first, last] = others.equal_range(passive_kind(kSharedWithRace));
  for (auto at = first; at != last; ++at) table.append(at->first, at->second);
}

shared_passive_table_t player_passives() {
  passive_cache_t& state = cache();
  if (!state.player) {
    // The slot is set before the build, so a nested call during it would get the table as filled
    // so far instead of starting a second build.
    state.player = std::make_shared<passive_table_t>();
    build_race_passives(*state.player, get_signed(0));
  }
  return state.player;
}

shared_passive_table_t passives_of_race(int32_t race) {
  // The player race shares the player's table, so the player-status lookup by address also works
  // for tables obtained here.
  if (race == get_signed(0)) return player_passives();
  // References to unordered_map elements survive a rehash, so this one stays good even if another
  // race is added during the build.
  shared_passive_table_t& table = cache().races[race];
  if (!table) {
    table = std::make_shared<passive_table_t>();
    build_race_passives(*table, race);
  }
  return table;
}

shared_passive_table_t unit_passives(shared_passive_table_t& slot, const info::unitinf_t& unit,
                                     const learned_list_t& learned, bool condition_flag) {
  // A filled slot is returned as it is: new values of learned or condition_flag have no effect
  // until the caller empties the slot.
  if (slot) return slot;
  slot = std::make_shared<passive_table_t>();
  fill_unit_passives(*slot, unit.id, learned);
  if (condition_flag && !(unit.flags2 & 0x4)) insert_passives_of(kUnitConditionPassives, *slot, 1);
  return slot;
}

// Releases only the cache's share. A caller that still holds a table keeps the old content, while
// the next request builds a new one.
void drop_passive_caches() {
  cache().player.reset();
  cache().races.clear();
}

passive_counts_t count_passives_by_record(int32_t kind, const passive_table_t& table) {
  return sum_passive_counts(kind, table);
}

passive_counts_t count_passives_with_extra(int32_t kind, const passive_table_t& table, const condition_map_t& extra) {
  passive_counts_t counts = count_passives_by_record(kind, table);
  add_extra(counts, kind, extra);
  return counts;
}

// Counts per record add up across the sources: a table entry with count 2 plus one condition from
// the same record in extra gives 3. Only extra can be replaced by the player's conditions; a null
// other just adds nothing.
passive_counts_t collect_passives(int32_t kind, const passive_table_t& table, const condition_map_t* extra,
                                  const condition_map_t* other) {
  extra = extra_or_player_status(table, extra);
  passive_counts_t counts =
      extra != nullptr ? count_passives_with_extra(kind, table, *extra) : count_passives_by_record(kind, table);
  if (other != nullptr && !other->empty()) add_extra(counts, kind, *other);
  return counts;
}

void collect_passive_records(int32_t kind, const passive_table_t& table, const condition_map_t* extra,
                             const condition_map_t* other, std::vector<const info::passiveinf_t*>& records) {
  records.clear();
  extra = extra_or_player_status(table, extra);
  auto [first, last] = table.equal_range(passive_kind(kind));
  for (auto at = first; at != last; ++at) records.push_back(at->second.first.record);
  if (extra != nullptr) add_extra_records(records, kind, *extra);
  if (other != nullptr) add_extra_records(records, kind, *other);
  // The order of the counts' map.
  std::sort(records.begin(), records.end(), std::less<const info::passiveinf_t*>());
  // Sorting has put equal pointers side by side, so a record found in several sources is listed
  // once.
  records.erase(std::unique(records.begin(), records.end()), records.end());
}

bool any_passive(int32_t kind, const passive_table_t& table, const condition_map_t* extra,
                 const condition_map_t* other, const passive_predicate_t& predicate) {
  // Checked up front so that an empty predicate throws even when no entry of the kind exists;
  // any_entry alone would throw only on the first offer.
  if (!predicate) throw std::bad_function_call();
  extra = extra_or_player_status(table, extra);
  // Stops at the first true answer, so a predicate that gathers totals must return false to see
  // the later sources.
  return any_entry(kind, table, predicate) || offer_extra(kind, extra, predicate) ||
         offer_extra(kind, other, predicate);
}

bool tables_have_kind(int32_t kind, const passive_table_t& first, const passive_table_t& second) {
  return table_has_kind(kind, first) || table_has_kind(kind, second);
}

}  // namespace velkor::data
