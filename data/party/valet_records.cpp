/*
 * Holds the companion records, converts them to and from parallel lists, and keeps their levels
 * within the limit. peek_valet serves reading and find_valet changing, as the latter also marks
 * the section changed. The current experience sits in the record, while each race's best
 * experience sits in a section of its own, which raise_best_exp lifts and peak_level turns back
 * into a level. add_valet creates a record, applies imported data to it and settles the starting
 * level.
 */
#include "data/party/valet_records.h"

#include <algorithm>
#include <climits>

#include "battle_records/bt_config.h"
#include "data/sections/game_sections.h"
#include "data/party/imported_valets.h"
#include "data/party/level_cap.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {
namespace {

// Tests bit 10 of flags2 (0x400); a race without a unit record counts as not growing.
bool grows(int32_t race) {
  const info::unitinf_t* unit = info::find_unitinf(race);
  return unit != nullptr && ((unit->flags2 >> 8) & 0x04) != 0;
}

valet_record_t fresh_record(int32_t race) {
  valet_record_t record;
  record.unit_id = race;
  record.grows = grows(race);
  return record;
}

void set_best_exp_at_least(int32_t race, int32_t experience) {
  if (get_valet_best_exp(race) >= experience) return;
  best_experience_section().modify()[race] = experience;
}

}  // namespace

info::level_result_t valet_record_t::set_level(int32_t requested_level, int32_t mode) {
  info::level_result_t result;
  level.set_level(result, requested_level, get_valet_level_limit(), mode);
  return result;
}

info::level_result_t valet_record_t::add_exp(int32_t amount) {
  info::level_result_t result;
  // Summed in 64 bits, so a gain near INT32_MAX saturates instead of overflowing.
  const int64_t sum = int64_t{level.experience} + amount;
  level.set_experience(result, static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)),
                       get_valet_level_limit());
  return result;
}

void valet_record_t::clamp_exp(int32_t mode) { level.clamp_experience(mode); }

info::level_result_t valet_record_t::set_progress(const info::level_record_t& progress) {
  const int32_t old_level = level.level;
  const int32_t old_best = level.highest;
  level = progress;
  // A new highest level outranks a plain rise: going from level 8, best 10 to level 11, best 11
  // returns 2, 10, 11. When the level is the same and the best is not raised the result is empty,
  // even if the experience differs.
  if (level.highest > old_best) return {2, old_best, level.highest};
  if (level.level > old_level) return {1, old_best, level.highest};
  if (level.level < old_level) return {-1, old_best, level.highest};
  return {};
}

void valet_record_t::raise_best_exp() {
  if (level.experience != 0) set_best_exp_at_least(unit_id, level.experience);
}

int32_t valet_record_t::peak_level() const {
  // A scratch record turns the best experience into a level without touching this record. Its
  // bound is level_cap(0), not the companion limit. If the best experience gives 12 and the
  // current level is 15, the answer is 15.
  info::level_record_t scratch;
  info::level_result_t ignored;
  scratch.set_experience(ignored, get_valet_best_exp(unit_id), info::level_cap(0));
  return std::max(scratch.level, level.level);
}

void valet_table_codec::decode(valet_table_t& table, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  const packed_node_t::array_t* lists[7] = {};
  for (std::size_t i = 0; i < 7 && i < elements->size(); ++i) lists[i] = (*elements)[i].array();
  if (lists[0] == nullptr) return;
  std::size_t next[7] = {};
  bool clamped = false;
  for (const packed_node_t& id : *lists[0]) {
    const packed_result_t<int32_t> race = id.as_int();
    if (!race.ok || race.value == 0) continue;
    // A repeated id reuses the first record, and its later values overwrite the earlier ones.
    // Where a list is too short or holds no integer, the field keeps what the record already has.
    auto [at, inserted] = table.try_emplace(race.value, fresh_record(race.value));
    valet_record_t& record = at->second;
    // List k fills fields[k - 1], so this order must match the order in which encode_into writes
    // the lists.
    int32_t* fields[6] = {&record.level.level, &record.level.highest, &record.level.experience,
                          &record.youkon[1], &record.youkon[2], &record.youkon[3]};
    for (std::size_t k = 1; k < 7; ++k) {
      if (lists[k] == nullptr || next[k] >= lists[k]->size()) continue;
      const packed_result_t<int32_t> value = (*lists[k])[next[k]++].as_int();
      if (value.ok) *fields[k - 1] = value.value;
    }
    // Levels no game reaches and negative experience are brought to what the rules allow.
    const int32_t cap = get_valet_level_limit();
    for (int32_t* level : {&record.level.level, &record.level.highest}) {
      if (*level > cap) *level = cap, clamped = true;
    }
    if (record.level.experience < 0) record.level.experience = 0, clamped = true;
  }
  if (clamped) LogPrintf("GameData: dvalet: saved values out of range were brought into range.");
}

std::vector<std::uint8_t> valet_table_codec::encode(const valet_table_t& table) {
  std::vector<std::uint8_t> out;
  encode_into(table, out);
  return out;
}

void valet_table_codec::encode_into(const valet_table_t& table, std::vector<std::uint8_t>& out) {
  tree_array_writer_t writer;
  const auto write_list = [&](auto field) {
    tree_array_writer_t list = tree_array_writer_t::open_nested(writer);
    // The map runs in ascending race order for every list, which keeps one position the same
    // companion in all seven.
    for (const auto& [race, record] : table) list.write_int(field(record));
  };
  write_list([](const valet_record_t& r) { return r.unit_id; });
  write_list([](const valet_record_t& r) { return r.level.level; });
  write_list([](const valet_record_t& r) { return r.level.highest; });
  write_list([](const valet_record_t& r) { return r.level.experience; });
  write_list([](const valet_record_t& r) { return r.youkon[1]; });
  write_list([](const valet_record_t& r) { return r.youkon[2]; });
  write_list([](const valet_record_t& r) { return r.youkon[3]; });
  out.clear();
  writer.finish_append(out);
}

valet_table_t& valets() { return valets_section().get(); }

// The pointer allows changes but marks nothing, so code that edits the record should come through
// find_valet. Map nodes do not move: the pointer survives adding other races, but not erasing this
// one or clearing the table.
valet_record_t* peek_valet(int32_t race) {
  if (race == 0) return nullptr;
  valet_table_t& table = valets();
  const auto found = table.find(race);
  return found == table.end() ? nullptr : &found->second;
}

valet_record_t* find_valet(int32_t race) {
  if (race == 0) return nullptr;
  valets_section().mark_changed();
  return peek_valet(race);
}

bool has_valet(int32_t race) { return peek_valet(race) != nullptr; }

valet_added_t add_valet(int32_t race, int32_t level) {
  if (race == 0) return {};
  valet_table_t& table = valets_section().modify();
  if (const auto found = table.find(race); found != table.end()) return {&found->second, false};
  const info::unitinf_t* unit = info::find_unitinf(race);
  if (unit == nullptr) return {};
  valet_record_t created = fresh_record(unit->id);
  apply_imported_valet(created);
  valet_record_t& record = table.emplace(race, created).first->second;
  const int32_t minimum = unit->minimum_level;
  (void)record.set_level(minimum, 0);
  const int32_t joined = std::max(level, 1);
  // With minimum 10 and a requested 4, the record drops to 4, but the experience it held at the
  // minimum is kept as the race's best, which peak_level goes by. A level above the minimum has no
  // effect: the companion joins at the minimum.
  if (joined < minimum) {
    const int32_t experience = record.level.experience;
    (void)record.set_level(joined, 1);
    set_best_exp_at_least(race, experience);
  }
  return {&record, true};
}

valet_added_t add_captured_valet(int32_t race, int32_t level) {
  const valet_added_t added = add_valet(race, level);
  // The counter goes even when the companion was there already; it stays when add_valet returns no
  // record.
  if (added.record != nullptr) capture_counts_section().modify().erase(race);
  return added;
}

// Whether the race has a record is not checked. Adding twice or removing an absent race leaves the
// set as it was.
void set_valet_active(int32_t race, bool on) {
  if (race == 0) return;
  std::set<int32_t>& active = active_valets_section().modify();
  if (on)
    active.insert(race);
  else
    active.erase(race);
}

int32_t get_valet_level(int32_t race) {
  const valet_record_t* record = peek_valet(race);
  return record != nullptr ? record->level.level : 0;
}

int32_t get_valet_remain_exp(int32_t race) {
  const valet_record_t* record = peek_valet(race);
  if (record == nullptr || record->level.level >= get_valet_level_limit()) return 0;
  const int32_t threshold = info::experience_for_level(record->level.level + 1);
  // A threshold of INT32_MAX gives 0, as the level limit does. Otherwise a threshold of 500 and
  // experience of 420 leave 80.
  if (threshold == INT32_MAX) return 0;
  return static_cast<int32_t>(std::max<int64_t>(0, int64_t{threshold} - record->level.experience));
}

int32_t get_valet_level_limit() {
  static const int32_t limit = ::get_config_int(7, ::get_config_int(8, 99));
  return limit;
}

int32_t get_valet_best_exp(int32_t race) {
  const std::map<int32_t, int32_t>& best = best_experience_section().get();
  const auto found = best.find(race);
  return found == best.end() ? 0 : found->second;
}

void raise_valet_best_exp(int32_t race) {
  // peek_valet is enough here, because the change goes to the best experience section and not to
  // the record.
  if (valet_record_t* record = peek_valet(race)) record->raise_best_exp();
}

int32_t get_valet_peak_level(int32_t race) {
  const valet_record_t* record = peek_valet(race);
  return record != nullptr ? record->peak_level() : 0;
}

}  // namespace velkor::data
