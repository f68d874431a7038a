/*
 * Works out, for one level, which devil skills are open, the highest value among them and a curve
 * of the value gained per ordinal. A single walk over the devil table feeds three users: the
 * list's constructor, the plain maximum and the refillable gauge. List and gauge share the steps
 * that fold equal values together and turn them into slopes. The walk converts table records in
 * place, and the list keeps pointers into those records, so it must not outlive the table's
 * storage.
 */
#include "battle_records/devil_skills.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "vlib/records/info_lookups.h"

namespace velkor::info {

namespace {

template <class Value>
Value read_at(const void* record, std::size_t offset) {
  Value value;
  // Copying the bytes keeps the read defined at any offset, whatever the alignment there.
  std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}

// A skill without a record gets the largest key and so sorts behind those that have one.
int32_t sort_key(const skill_ref_t& skill) {
  const skillinf_t* record = find_skillinf(skill.entry->skill_id);
  return record != nullptr ? record->order : std::numeric_limits<int32_t>::max();
}

using value_ordinals_t = std::vector<std::pair<int32_t, uint32_t>>;

// Walks the devil records open at the level in table order, converting a record's entry on
// first sight. `unsorted(entry)` takes the skills marked to stay after the sorted part;
// `sorted(entry, value, ordinal)` the others, with their running opening ordinal.
template <class Unsorted, class Sorted>
void walk_open_devils(int32_t level, Unsorted&& unsorted, Sorted&& sorted) {
  uint32_t ordinal = 0;
  for (deviltryinf_t& devil : fld_table<deviltryinf_t>().records()) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&devil);
    // A record above the level is skipped, not taken as the end, so the table need not be ordered
    // by level.
    if (read_at<uint16_t>(bytes, 6) > level) continue;
    const skillinf_t* skill = find_skillinf(devil.id);
    if (skill == nullptr) continue;
    auto* entry = reinterpret_cast<masterinf_t::entry_t*>(bytes + 16);
    // A non-zero word here marks an entry not yet converted; clearing it makes later walks keep
    // the entry as built.
    if (read_at<int32_t>(bytes, 12) != 0) {
      *entry = {devil.id, 0, 32767, 1.0f};
      std::memset(bytes + 12, 0, sizeof(int32_t));
    }
    // These skills take no ordinal, so they affect neither the highest value nor the curve.
    if ((reinterpret_cast<const std::uint8_t*>(skill)[80] & 0x20) != 0) {
      unsorted(entry);
      continue;
    }
    // The stored ordinal can push the count forward but never back: after 3, a stored 10 gives 10,
    // and a stored 0 next gives 11.
    ordinal = std::max<uint32_t>(ordinal + 1, read_at<uint16_t>(bytes, 10));
    sorted(entry, static_cast<int32_t>(read_at<int16_t>(skill, 6)), ordinal);
  }
}

void keep_highest_ordinal(value_ordinals_t& ordinals, int32_t value, uint32_t ordinal) {
  auto at = std::lower_bound(ordinals.begin(), ordinals.end(), value,
                             [](const auto& kept, int32_t wanted) { return kept.first < wanted; });
  // Inserting at the lower bound keeps the values ascending and unique, as put_curve needs.
  if (at == ordinals.end() || at->first != value) at = ordinals.insert(at, {value, 0});
  at->second = std::max(at->second, ordinal);
}

// The curve's step at each value: the value gained per ordinal since the previous value.
template <class Put>
void put_curve(const value_ordinals_t& ordinals, Put&& put) {
  int32_t previous_value = 0;
  uint32_t previous_ordinal = 0;
  for (const auto& [value, at] : ordinals) {
    // The first step is measured from value 0 at ordinal 0: the pairs (10, 2) and (30, 7) give 10
    // / 2 = 5, then 20 / 5 = 4.
    const double slope = static_cast<double>(value - previous_value) / static_cast<double>(at - previous_ordinal);
    // Moving one float up makes sure that narrowing from double never leaves the step below the
    // true slope.
    put(value, std::nextafter(static_cast<float>(slope), std::numeric_limits<float>::infinity()));
    previous_value = value;
    previous_ordinal = at;
  }
}

}  // namespace

devil_skills_t::devil_skills_t(int32_t level) {
  value_ordinals_t ordinals;
  std::vector<skill_ref_t> unsorted;
  walk_open_devils(
      level, [&](const masterinf_t::entry_t* entry) { unsorted.push_back({entry, 0, true}); },
      [&](const masterinf_t::entry_t* entry, int32_t value, uint32_t ordinal) {
        skills.push_back({entry, 0, true});
        highest = std::max(highest, value);
        keep_highest_ordinal(ordinals, value, ordinal);
      });
  put_curve(ordinals, [&](int32_t value, float step) { curve[value] = step; });

  // The sort is stable, so skills with equal order stay in table order; the unsorted ones are
  // appended only afterwards, which keeps them last.
  std::stable_sort(skills.begin(), skills.end(),
                   [](const skill_ref_t& a, const skill_ref_t& b) { return sort_key(a) < sort_key(b); });
  skills.insert(skills.end(), unsorted.begin(), unsorted.end());
}

int32_t devil_highest(int32_t level) {
  // Starting from 0 means that a level with no open sorted skill gives 0.
  int32_t highest = 0;
  walk_open_devils(
      level, [](const masterinf_t::entry_t*) {},
      [&](const masterinf_t::entry_t*, int32_t value, uint32_t) { highest = std::max(highest, value); });
  return highest;
}

void devil_gauge_t::fill(int32_t level) {
  highest = 0;
  curve.clear();
  ordinals_.clear();
  walk_open_devils(
      level, [](const masterinf_t::entry_t*) {},
      [&](const masterinf_t::entry_t*, int32_t value, uint32_t ordinal) {
        highest = std::max(highest, value);
        keep_highest_ordinal(ordinals_, value, ordinal);
      });
  put_curve(ordinals_, [&](int32_t value, float step) { curve.emplace_back(value, step); });
}

}  // namespace velkor::info
