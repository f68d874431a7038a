/*
 * Keeps the timed conditions of a holder: it writes and reads them as three parallel arrays, runs
 * their time down, and drops or moves entries by rule. The removing functions hand a predicate to
 * one shared loop, which reports the distinct condition ids held before the first removal, so a
 * caller can compare old and new. Reading ties an entry to the record that granted it and to the
 * condition's own record; later steps decide by those two pointers, either of which may be null.
 */
#include "data/passives/condition_map.h"

#include <algorithm>

#include "vlib/records/info_lookups.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

// The slack below zero keeps a time that rounding leaves slightly negative from counting as run
// out. At a rate of 1, an entry at 1.0 goes to 0.0 and stays, then to -1.0 and is removed.
constexpr double kRunsOutBelow = -0.1;

const packed_node_t::array_t* take_array(const packed_node_t*& cursor, const packed_node_t* end) {
  // The cursor moves past an element even when it is no array, so the lists after it stay in step;
  // at the end it stays put.
  if (cursor == end) return nullptr;
  return (cursor++)->array();
}

// Removes the entries the rule picks, in map order, noting the map's ids before the first.
template <class Remove>
condition_change_t remove_entries(condition_map_t& map, Remove remove) {
  condition_change_t change;
  for (auto at = map.begin(); at != map.end();) {
    // The rule runs exactly once per entry, which matters because some rules also run the
    // remaining time down.
    if (!remove(at->second)) {
      ++at;
      continue;
    }
    if (!change.changed) {
      // Must come before the erase, or the first removed id could be absent from the snapshot.
      change.ids_before = sorted_unique_keys(map);
      change.changed = true;
    }
    at = map.erase(at);
  }
  return change;
}

uint8_t first_flags(const condition_entry_t& entry) { return entry.record != nullptr ? entry.record->flags_50 : 0; }
uint8_t second_flags(const condition_entry_t& entry) { return entry.record != nullptr ? entry.record->flags_51 : 0; }

}  // namespace

// Each loop walks the unchanged map in the same order, so index i means the same entry in all
// three arrays. The map key is not written; reading derives it again from the granting record.
void write_condition_map(tree_writer_t& writer, const condition_map_t& map) {
  {
    tree_array_writer_t ids = tree_array_writer_t::open_nested(writer);
    for (const auto& [key, entry] : map) ids.write_int(entry.condition_id);
  }
  {
    tree_array_writer_t selectors = tree_array_writer_t::open_nested(writer);
    for (const auto& [key, entry] : map) selectors.write_int(entry.selector);
  }
  tree_array_writer_t times = tree_array_writer_t::open_nested(writer);
  for (const auto& [key, entry] : map) times.write_double(entry.remaining);
}

void read_condition_map(condition_map_t& map, const packed_node_t*& cursor, const packed_node_t* end) {
  const packed_node_t::array_t* ids = take_array(cursor, end);
  const packed_node_t::array_t* selectors = take_array(cursor, end);
  const packed_node_t::array_t* times = take_array(cursor, end);
  if (ids == nullptr) return;
  for (size_t i = 0; i < ids->size(); ++i) {
    const packed_result_t<int32_t> id = (*ids)[i].as_int();
    // Skipping an id leaves i in step, so later ids still meet their own selector and time.
    if (!id.ok || id.value == 0) continue;
    condition_entry_t entry;
    entry.condition_id = id.value;
    entry.selector = selectors != nullptr && i < selectors->size() ? (*selectors)[i].as_int_or(0) : 0;
    entry.remaining = times != nullptr && i < times->size() ? (*times)[i].as_double_or(0.0) : 0.0;
    // The source is the first record owned by the condition id whose selector matches. Without a
    // match it stays null, the entry is filed under kind 0, and the next expire_conditions removes
    // it.
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(id.value)) {
      if (record.selector == entry.selector) {
        entry.source = &record;
        break;
      }
    }
    entry.record = info::find_conditioninf(id.value);
    map.append(passive_kind(entry.source != nullptr ? entry.source->kind : 0), entry);
  }
}

void fill_unit_passives(passive_table_t& table, int32_t owner_id, const learned_list_t& learned) {
  for (const info::passiveinf_t& record : info::equal_range_passiveinf(owner_id)) {
    const int32_t required = record.required_id;
    bool insert = required == 0;
    if (!insert) {
      const bool present = std::any_of(learned.begin(), learned.end(), [required](const info::skill_ref_t& skill) {
        return skill.entry != nullptr && skill.entry->skill_id == required;
      });
      // Flag 0x04 inverts the requirement: a record that requires skill 7 is then inserted only
      // while 7 is not learned.
      insert = (record.flags & 0x04) ? !present : present;
    }
    if (insert) table.append(passive_kind(record.kind), {passive_t{record.owner_id, record.selector, &record}, 1u});
  }
}

// Collects condition ids, not the passive kinds that key the map.
std::vector<int32_t> sorted_unique_keys(const condition_map_t& map) {
  std::vector<int32_t> ids;
  ids.reserve(map.size());
  for (const auto& [key, entry] : map) ids.push_back(entry.condition_id);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

condition_change_t expire_conditions(condition_map_t& map, const passive_counts_t& counts, bool halve, bool hold,
                                     std::vector<int32_t>* removed) {
  condition_change_t change = remove_entries(map, [&](condition_entry_t& entry) {
    // Goes at once, whatever its time, and is not noted in removed.
    if (entry.source == nullptr) return true;
    // Without a condition record there are no flags to read, so the entry loses a plain 1.0 and
    // ignores counts, halve and hold.
    if (entry.record == nullptr) {
      entry.remaining -= 1.0;
    } else if (first_flags(entry) & 0x20) {
      return false;
    } else if ((second_flags(entry) & 0x04) && hold) {
      return false;
    } else {
      // The rate grows by count times addend for each counted record that names this condition.
      // With a count of 2 and an addend of 0.25 it is 1.5, halved to 0.75, so a remaining time of
      // 1.0 drops to 0.25.
      double rate = 1.0;
      for (const auto& [record, count] : counts)
        if (record != nullptr && record->value_id == entry.condition_id)
          rate += static_cast<float>(count) * record->addend;
      if (halve && entry.condition_id != 0x24000004) rate *= 0.5;
      entry.remaining -= rate;
    }
    if (!(entry.remaining < kRunsOutBelow)) return false;
    if (removed != nullptr && (second_flags(entry) & 0x04)) removed->push_back(entry.condition_id);
    return true;
  });
  // Sorts the whole list, including ids the caller had already put there, because unique only
  // drops neighbours.
  if (removed != nullptr) {
    std::sort(removed->begin(), removed->end());
    removed->erase(std::unique(removed->begin(), removed->end()), removed->end());
  }
  return change;
}

// The id is compared with the owner of the granting record, not with the entry's condition_id.
condition_change_t erase_entries_of(condition_map_t& map, int32_t id) {
  return remove_entries(map, [id](const condition_entry_t& entry) {
    return entry.source == nullptr || entry.source->owner_id == id;
  });
}

// Moves the entries whose record has flag 0x40, except those with 0x04 when restricted. The two
// maps must be distinct, since an append can rehash the target and would then invalidate the
// iterator walking the source.
condition_transfer_t transfer_conditions(condition_map_t& target, condition_map_t& source, bool restricted) {
  condition_transfer_t transfer;
  for (auto at = source.begin(); at != source.end();) {
    const uint8_t flags = first_flags(at->second);
    const bool passes = at->second.record != nullptr && (flags & 0x40) && !(restricted && (flags & 0x04));
    if (!passes) {
      ++at;
      continue;
    }
    if (!transfer.changed) {
      transfer.target_ids_before = sorted_unique_keys(target);
      transfer.source_ids_before = sorted_unique_keys(source);
      transfer.changed = true;
    }
    // Copied before the erase destroys the entry; append places it behind the target's entries of
    // the same kind.
    target.append(at->first, at->second);
    at = source.erase(at);
  }
  return transfer;
}

// Runs down only the entries granted by one owner, by a flat 1.0 per call without rates or flags;
// entries of other owners keep their time.
condition_change_t expire_conditions_from(condition_map_t& map, int32_t source_id) {
  return remove_entries(map, [source_id](condition_entry_t& entry) {
    if (entry.source == nullptr) return true;
    if (entry.source->owner_id != source_id) return false;
    entry.remaining -= 1.0;
    return entry.remaining < kRunsOutBelow;
  });
}

condition_change_t erase_flagged_entries(condition_map_t& map) {
  return remove_entries(map, [](const condition_entry_t& entry) {
    return entry.source == nullptr || (entry.source->flags & 0x01);
  });
}

// An entry stays only if it has a source, a condition record and flag 0x02 on that record.
condition_change_t keep_lasting_conditions(condition_map_t& map) {
  return remove_entries(map, [](const condition_entry_t& entry) {
    return !(entry.source != nullptr && entry.record != nullptr && (entry.record->flags_50 & 0x02));
  });
}

// Unlike keep_lasting_conditions this ignores the source but also drops a time of exactly 0.0. A
// missing condition record reads as no flags, so such an entry goes too.
condition_change_t purge_conditions(condition_map_t& map) {
  return remove_entries(map, [](const condition_entry_t& entry) {
    return entry.remaining == 0.0 || (first_flags(entry) & 0x02) == 0;
  });
}

}  // namespace velkor::data
