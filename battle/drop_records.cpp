/*
 * Picks a drop table by difficulty key or by the current game mode, finds records in it by id, and
 * turns a record's level curves into a weight. The tables have separate record types but are
 * handed out as spans of the common droppedinf_t. Mode and maze rank come from the shared
 * game_mode_state() at each call.
 */
#include "battle/drop_records.h"

#include "battle/game_mode_state.h"
#include "vlib/info_lookups.h"

namespace velkor::info {
namespace {

template <class Table>
std::span<const droppedinf_t> records_of() {
  // Viewing a table through droppedinf_t needs record types of the same size as it, or indexing
  // the span would land between records.
  std::span<Table> records = fld_table<Table>().records();
  return {static_cast<const droppedinf_t*>(records.data()), records.size()};
}

const droppedinf_t* find_in(std::span<const droppedinf_t> records, int32_t id) {
  std::span<droppedinf_t> mutable_records(const_cast<droppedinf_t*>(records.data()), records.size());
  // The lower bound is the first id not below the wanted one, so a gap yields a larger id and must
  // be rejected. The records must ascend by id.
  const droppedinf_t* found = lower_bound_by_key(mutable_records, id);
  if (found == records.data() + records.size() || found->id != id) return nullptr;
  return found;
}

}  // namespace

std::span<const droppedinf_t> difficulty_drop_records(int32_t key) {
  if (key < -1) return records_of<droppedinf_veryeasy_t>();
  if (key == -1 || key == 1) return records_of<droppedinf_easy_t>();
  if (key == 0) return records_of<droppedinf_normal_t>();
  return records_of<droppedinf_nightmare_t>();
}

std::span<const droppedinf_t> mode_drop_records() {
  const battle::game_mode_state_t& state = battle::game_mode_state();
  if (state.mode == battle::kaerazu && state.maze_rank == 1) return records_of<droppedinf_kaeraz1_t>();
  if (state.mode == battle::kaerazu && (state.maze_rank == 2 || state.maze_rank == 3))
    return records_of<droppedinf_kaeraz2_t>();
  if (state.mode == battle::kodoku && state.maze_rank >= 1 && state.maze_rank <= 3)
    return records_of<droppedinf_kodoku1_t>();
  return records_of<droppedinf_nml_dungeon_t>();
}

bool mode_accepts(const droppedinf_t& record) {
  const battle::game_mode_state_t& state = battle::game_mode_state();
  if (state.mode == battle::kaerazu) {
    // Each mode and rank group has its own bit in mode_bits; a maze rank outside 1 to 3 accepts
    // nothing in these two modes.
    if (state.maze_rank == 1) return (record.mode_bits & 0x10) != 0;
    if (state.maze_rank == 2 || state.maze_rank == 3) return (record.mode_bits & 0x20) != 0;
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
    // Both ends count, and curve1 wins where the two ranges overlap.
    if (candidate[0] <= level && level <= candidate[1]) {
      curve = candidate;
      break;
    }
  }
  if (curve == nullptr) return 0.0;
  const double lo = curve[0];
  const double hi = curve[1];
  // A one-level range would divide by zero, so it takes the end value. For the curve 10, 20, 100,
  // 200 at level 15, t is 0.5, v is 150 and the weight 1.5.
  const double t = curve[1] == curve[0] ? 1.0 : (level - lo) / (hi - lo);
  double v = curve[2];
  if (curve[3] != curve[2]) v = curve[2] + (static_cast<double>(curve[3]) - curve[2]) * t;
  const double weight = v / 100.0;
  return weight > 0.0 ? weight : 0.0;
}

}  // namespace velkor::info
