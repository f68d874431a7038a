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
  std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
  return value;
}

int32_t sort_key(const skill_ref_t& skill) {
  const skillinf_t* record = find_skillinf(skill.entry->skill_id);
  return record != nullptr ? record->order : std::numeric_limits<int32_t>::max();
}

}  // namespace

devil_skills_t::devil_skills_t(int32_t level) {
  std::map<int32_t, uint32_t> ordinal_by_value;
  std::vector<skill_ref_t> unsorted;
  uint32_t ordinal = 0;
  for (deviltryinf_t& devil : fld_table<deviltryinf_t>().records()) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(&devil);
    if (read_at<uint16_t>(bytes, 6) > level) continue;
    const skillinf_t* skill = find_skillinf(devil.id);
    if (skill == nullptr) continue;
    auto* entry = reinterpret_cast<masterinf_t::entry_t*>(bytes + 16);
    if (read_at<int32_t>(bytes, 12) != 0) {
      *entry = {devil.id, 0, 32767, 1.0f};
      std::memset(bytes + 12, 0, sizeof(int32_t));
    }
    if ((reinterpret_cast<const std::uint8_t*>(skill)[80] & 0x20) != 0) {
      unsorted.push_back({entry, 0, true});
      continue;
    }
    skills.push_back({entry, 0, true});
    const int32_t value = read_at<int16_t>(skill, 6);
    highest = std::max(highest, value);
    ordinal = std::max<uint32_t>(ordinal + 1, read_at<uint16_t>(bytes, 10));
    uint32_t& kept = ordinal_by_value[value];
    kept = std::max(kept, ordinal);
  }

  int32_t previous_value = 0;
  uint32_t previous_ordinal = 0;
  for (const auto& [value, at] : ordinal_by_value) {
    const double slope = static_cast<double>(value - previous_value) / static_cast<double>(at - previous_ordinal);
    curve[value] = std::nextafter(static_cast<float>(slope), std::numeric_limits<float>::infinity());
    previous_value = value;
    previous_ordinal = at;
  }

  std::stable_sort(skills.begin(), skills.end(),
                   [](const skill_ref_t& a, const skill_ref_t& b) { return sort_key(a) < sort_key(b); });
  skills.insert(skills.end(), unsorted.begin(), unsorted.end());
}

}  // namespace velkor::info
