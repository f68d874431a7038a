/*
 * Answers what a floor may place by walking the difficulty table and then the mode table as one
 * merged source. The collectors differ in the id kind they ask for and in their level filter:
 * plain lists test the level range and step, while weighted lists and steal candidates test the
 * rate curve. Classing an item for placement stands apart and reads only the record it is given.
 * The set of bad steps already logged is the one thing kept here between calls.
 */
#include "battle_records/drop_queries.h"

#include <cstdio>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "battle_records/drop_records.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"

namespace velkor::battle {
namespace {

enum class drop_kind { seals, traps, stops_29, stops_26, stops_2a, items };

// The cast to unsigned comes before the shift, so no sign bits are drawn into the result.
std::uint32_t top_byte(std::int32_t id) { return static_cast<std::uint32_t>(id) >> 24; }

bool is_stop(std::int32_t id) {
  const std::uint32_t top = top_byte(id);
  return top == 0x26 || top == 0x29 || top == 0x2a;
}

bool of_kind(std::int32_t id, drop_kind kind) {
  // A negative id has a top byte of 0x80 or more and would otherwise pass as an item.
  if (id < 0) return false;
  switch (kind) {
    case drop_kind::seals:
      return top_byte(id) == 0x00;
    case drop_kind::traps:
      return top_byte(id) == 0x01;
    case drop_kind::stops_29:
      return top_byte(id) == 0x29;
    case drop_kind::stops_26:
      return top_byte(id) == 0x26;
    case drop_kind::stops_2a:
      return top_byte(id) == 0x2a;
    case drop_kind::items:
      // Items are whatever the other kinds leave over: 0x21000020 has top byte 0x21, which is
      // above 0x01 and no stop, so it is an item.
      return top_byte(id) > 0x01 && !is_stop(id);
  }
  return false;
}

drop_kind stop_kind(std::int32_t selector) {
  if (selector < 0) return drop_kind::stops_29;
  return selector == 0 ? drop_kind::stops_26 : drop_kind::stops_2a;
}

// Difficulty records the mode accepts first (each shadowing its id), then the mode table's
// records whose id no accepted difficulty record holds.
// The offer gets each record with the name of its table.
template <class Offer>
void walk_both_tables(std::int32_t key, drop_kind kind, Offer&& offer) {
  std::unordered_set<std::int32_t> seen;
  const char* const difficulty_table = info::difficulty_drop_table_name(key);
  for (const info::droppedinf_t& record : info::difficulty_drop_records(key)) {
    // A rejected record is not marked as seen, so the mode table may still supply the same id.
    if (!info::mode_accepts(record)) continue;
    if (of_kind(record.id, kind)) offer(record, difficulty_table);
    // The id is marked even when its kind does not match or the offer's own filter drops it; the
    // mode table's record of that id stays hidden in those cases too.
    seen.insert(record.id);
  }
  const char* const mode_table = info::mode_drop_table_name();
  for (const info::droppedinf_t& record : info::mode_drop_records()) {
    // Mode records are not checked with mode_accepts, because the mode already chose their table.
    // Their ids are not marked either, so an id repeated within this table is offered each time.
    if (seen.contains(record.id)) continue;
    if (of_kind(record.id, kind)) offer(record, mode_table);
  }
}

// A step below 1 is damaged data: such a record is never listed rather than divided by, and the
// log says so once per table and id.
void note_bad_step(const info::droppedinf_t& record, const char* table) {
  static std::set<std::pair<std::string, std::int32_t>> noted;
  // The insertion fails for a pair already noted, which is what limits the log to one line for
  // each.
  if (!noted.emplace(table, record.id).second) return;
  char line[160];
  std::snprintf(line, sizeof line, "battle\\%s(-1): warning: level_step %d of 0x%08x is below 1", table,
                record.level_step, static_cast<std::uint32_t>(record.id));
  GetLogStream() << line << velkor::LOG::log_endl;
}

std::vector<std::int32_t> id_list(std::int32_t level, std::int32_t key, drop_kind kind) {
  std::vector<std::int32_t> ids;
  ids.reserve(5);
  walk_both_tables(key, kind, [&](const info::droppedinf_t& record, const char* table) {
    if (record.level_step < 1) {
      note_bad_step(record, table);
      return;
    }
    if (record.level_lo > level || level > record.level_hi) return;
    // The level must lie a whole number of steps above level_lo: with level_lo 3 and step 4,
    // levels 3, 7 and 11 pass. The 64-bit difference cannot overflow.
    if ((static_cast<std::int64_t>(level) - record.level_lo) % record.level_step != 0) return;
    ids.push_back(record.id);
  });
  return ids;
}

// Only the rate curves decide here. The range and step fields play no part, so an id may be in
// this list and missing from the plain one, or the reverse.
weighted_ids_t weighted_list(std::int32_t level, std::int32_t key, drop_kind kind) {
  weighted_ids_t list;
  // The walk offers each record at most once, so both table sizes together bound the number of
  // entries.
  list.entries.reserve(info::difficulty_drop_records(key).size() + info::mode_drop_records().size());
  walk_both_tables(key, kind, [&](const info::droppedinf_t& record, const char*) {
    const double weight = info::rate_by_level(record, level);
    if (weight > 0.0) list.add(weight, record.id);
  });
  return list;
}

}  // namespace

std::vector<std::int32_t> collect_dropped(std::int32_t level, std::int32_t key) {
  return id_list(level, key, drop_kind::traps);
}

weighted_ids_t collect_dropped_by_level(std::int32_t level, std::int32_t key) {
  return weighted_list(level, key, drop_kind::traps);
}

std::vector<std::int32_t> collect_dropped_by_sign(std::int32_t level, std::int32_t key, std::int32_t selector) {
  return id_list(level, key, stop_kind(selector));
}

weighted_ids_t collect_dropped_weighted(std::int32_t level, std::int32_t key, std::int32_t selector) {
  return weighted_list(level, key, stop_kind(selector));
}

std::vector<std::int32_t> collect_dropped_items(std::int32_t level, std::int32_t key) {
  return id_list(level, key, drop_kind::items);
}

weighted_ids_t dropped_candidates(std::int32_t level, std::int32_t key) {
  return weighted_list(level, key, drop_kind::items);
}

std::vector<std::int32_t> collect_dropped_seals(std::int32_t level, std::int32_t key) {
  return id_list(level, key, drop_kind::seals);
}

weighted_ids_t dropped_seals_weighted(std::int32_t level, std::int32_t key) {
  return weighted_list(level, key, drop_kind::seals);
}

void collect_steal_candidates(std::int32_t key, std::int32_t level, std::int32_t category,
                              std::vector<steal_candidate_t>& candidates, double& total) {
  walk_both_tables(key, drop_kind::items, [&](const info::droppedinf_t& record, const char*) {
    const double weight = info::rate_by_level(record, level);
    // Testing the weight first spares the item lookup for records that cannot be drawn at this
    // level.
    if (!(weight > 0.0)) return;
    const info::unitinf_t* item = info::find_unitinf(record.id);
    if (item == nullptr || item->kind < 6 || item->kind > 11 || item->family_id != category) return;
    // Candidate and total grow together, so the total stays the sum of the weights if it matched
    // the list on entry.
    candidates.push_back({weight, item});
    total += weight;
  });
}

// The kind decides first, then the family id, and 13 takes what neither settles.
std::int32_t item_placement_class(const info::unitinf_t& record) {
  switch (record.kind) {
    case 6:
      return 6;
    case 7: {
      // For kind 7 the low byte of stack_limit is read as flags, and the lowest set bit of the
      // first five wins: 0x0c has bits 2 and 3 set and gives class 3. With none of the five set,
      // the family id decides.
      const auto flags = static_cast<std::uint8_t>(record.stack_limit);
      for (std::int32_t bit = 0; bit < 5; ++bit)
        if (flags & (1u << bit)) return bit + 1;
      break;
    }
    case 8:
      return 7;
    case 9:
      return 8;
    default:
      break;
  }
  const auto category = static_cast<std::uint32_t>(record.family_id);
  // The offset within the family range gives classes 1 to 5, so 0x21000022 is class 3.
  if (category >= 0x21000020u && category <= 0x21000024u) return static_cast<std::int32_t>(category - 0x21000020u) + 1;
  if (category == 0x21000030u) return 7;
  if (category == 0x21000040u || category == 0x21000080u || category == 0x21000081u) return 8;
  if (category == 0x21000050u) return 6;
  // These four families give classes 9 to 12: 0x21000061 is class 10.
  if (category >= 0x21000060u && category <= 0x21000063u) return static_cast<std::int32_t>(category - 0x21000060u) + 9;
  return 13;
}

}  // namespace velkor::battle
