/*
 * Chooses the drop tables and reads records and weights from them. Two tables count at a time: one
 * picked by the difficulty key the caller passes, the other by the shared game mode state. That
 * state is read anew at each call, so a change of mode or maze rank changes the later answers.
 * Ranges, counts and lookups are built on these two choices and point into the tables' own
 * storage.
 */
#include "battle_records/drop_records.h"

#include "battle_records/game_mode_state.h"
#include "vlib/records/info_lookups.h"

namespace velkor::info {
namespace {

template <class Table>
std::span<const droppedinf_t> records_of() {
  std::span<Table> records = fld_table<Table>().records();
  // The span steps by the size of droppedinf_t, so this view holds only while no table's record
  // type adds a field of its own.
  return {static_cast<const droppedinf_t*>(records.data()), records.size()};
}

const droppedinf_t* find_in(std::span<const droppedinf_t> records, int32_t id) {
  // The cast only satisfies the search's parameter type; nothing is written here.
  std::span<droppedinf_t> mutable_records(const_cast<droppedinf_t*>(records.data()), records.size());
  const droppedinf_t* found = lower_bound_by_key(mutable_records, id);
  // The lower bound may land on a higher id: looking for 5 among 4 and 7 finds 7, hence the
  // comparison. The end test must come first, as there is no record to read there.
  if (found == records.data() + records.size() || found->id != id) return nullptr;
  return found;
}

// The values index the name list in mode_drop_table_name, so both must keep the same order.
enum class mode_table { nml_dungeon = 0, kaeraz1, kaeraz2, kodoku1 };

mode_table current_mode_table() {
  const battle::game_mode_state_t& state = battle::game_mode_state();
  if (state.mode == battle::kaerazu && state.maze_rank == 1) return mode_table::kaeraz1;
  if (state.mode == battle::kaerazu && (state.maze_rank == 2 || state.maze_rank == 3)) return mode_table::kaeraz2;
  if (state.mode == battle::kodoku && state.maze_rank >= 1 && state.maze_rank <= 3) return mode_table::kodoku1;
  // A maze rank outside 1 to 3 also ends here, even in the kaerazu and kodoku modes.
  return mode_table::nml_dungeon;
}

}  // namespace

std::span<const droppedinf_t> difficulty_drop_records(int32_t key) {
  if (key < -1) return records_of<droppedinf_veryeasy_t>();
  if (key == -1 || key == 1) return records_of<droppedinf_easy_t>();
  if (key == 0) return records_of<droppedinf_normal_t>();
  return records_of<droppedinf_nightmare_t>();
}

std::span<const droppedinf_t> mode_drop_records() {
  switch (current_mode_table()) {
    case mode_table::kaeraz1:
      return records_of<droppedinf_kaeraz1_t>();
    case mode_table::kaeraz2:
      return records_of<droppedinf_kaeraz2_t>();
    case mode_table::kodoku1:
      return records_of<droppedinf_kodoku1_t>();
    case mode_table::nml_dungeon:
      break;
  }
  return records_of<droppedinf_nml_dungeon_t>();
}

// The key limits repeat those of difficulty_drop_records; change both together or the name will
// not match the table.
const char* difficulty_drop_table_name(int32_t key) {
  if (key < -1) return "droppedinf_veryeasy_t";
  if (key == -1 || key == 1) return "droppedinf_easy_t";
  if (key == 0) return "droppedinf_normal_t";
  return "droppedinf_nightmare_t";
}

const char* mode_drop_table_name() {
  static const char* const names[] = {"droppedinf_nml_dungeon_t", "droppedinf_kaeraz1_t", "droppedinf_kaeraz2_t",
                                      "droppedinf_kodoku1_t"};
  return names[static_cast<int>(current_mode_table())];
}

velkor::string_t drop_tables_name(int32_t key) {
  velkor::string_t name;
  name.format("%s+%s", mode_drop_table_name(), difficulty_drop_table_name(key));
  return name;
}

const droppedinf_t* difficulty_drop_begin(int32_t key) { return difficulty_drop_records(key).data(); }
const droppedinf_t* difficulty_drop_end(int32_t key) {
  const std::span<const droppedinf_t> records = difficulty_drop_records(key);
  return records.data() + records.size();
}
std::size_t difficulty_drop_count(int32_t key) { return difficulty_drop_records(key).size(); }
const droppedinf_t* mode_drop_begin() { return mode_drop_records().data(); }
const droppedinf_t* mode_drop_end() {
  const std::span<const droppedinf_t> records = mode_drop_records();
  return records.data() + records.size();
}
std::size_t mode_drop_count() { return mode_drop_records().size(); }

bool mode_accepts(const droppedinf_t& record) {
  const battle::game_mode_state_t& state = battle::game_mode_state();
  if (state.mode == battle::kaerazu) {
    if (state.maze_rank == 1) return (record.mode_bits & 0x10) != 0;
    if (state.maze_rank == 2 || state.maze_rank == 3) return (record.mode_bits & 0x20) != 0;
    // With any other rank no difficulty record is accepted, which leaves a merged walk with the
    // mode table alone.
    return false;
  }
  if (state.mode == battle::kodoku) {
    return state.maze_rank >= 1 && state.maze_rank <= 3 && (record.mode_bits & 0x80) != 0;
  }
  return (record.mode_bits & 0x01) != 0;
}

const droppedinf_t* find_droppedinf(int32_t id, int32_t key) { return find_in(difficulty_drop_records(key), id); }

const droppedinf_t* find_mode_droppedinf(int32_t id) { return find_in(mode_drop_records(), id); }

double rate_by_level(const droppedinf_t& record, int32_t level) {
  const int16_t* curve = nullptr;
  for (const int16_t* candidate : {record.curve1, record.curve2}) {
    // A curve holds the first level, the last level and the percentages at each. Both ends are
    // inclusive, and curve1 wins where the two overlap.
    if (candidate[0] <= level && level <= candidate[1]) {
      curve = candidate;
      break;
    }
  }
  if (curve == nullptr) return 0.0;
  const double lo = curve[0];
  const double hi = curve[1];
  // A curve of a single level would divide zero by zero, so it takes the end percentage.
  const double t = curve[1] == curve[0] ? 1.0 : (level - lo) / (hi - lo);
  double v = curve[2];
  // For the curve {10, 20, 100, 300} at level 15, t is 0.5 and v is 100 + 200 * 0.5 = 200, a
  // weight of 2.0.
  if (curve[3] != curve[2]) v = curve[2] + (static_cast<double>(curve[3]) - curve[2]) * t;
  const double weight = v / 100.0;
  // A negative percentage becomes 0, which the collectors treat as not available.
  return weight > 0.0 ? weight : 0.0;
}

}  // namespace velkor::info
