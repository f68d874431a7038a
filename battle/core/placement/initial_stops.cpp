// The stop markers a floor starts with: gated by the floor's terrain, forced ones from the
// drop table's list, the rest drawn by weight, the pressure stop 1014 boosted once per battle
// by the floor's dangerous races.
#include <cmath>
#include <limits>
#include <vector>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle_records/drop_queries.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"
#include "vlib/math/rounding.h"

namespace velkor::battle {

namespace {

constexpr std::int32_t kPressureStop = 1014;

// Drops the top byte, so 0x010003F6 and 0x000003F6 both compare as 1014.
std::int32_t stop_kind(std::int32_t id) { return id & 0x00FFFFFF; }

// Decides which stops the floor admits. The defaults leave all terrain bits set, so a floor
// without valid terrain closes nothing by terrain, yet four of the kinds still need rooms_only.
// Flags of 0x0A set bits 1 and 3: 1013 and 1014 can open, while 1011, 1015 and 1016 stay shut.
struct stop_gates_t {
  std::uint8_t terrain_flags = 0xFF;
  bool rooms_only = false;
  bool event_clear = true;

  bool open(std::int32_t id) const {
    const auto bit = [&](int n) { return (terrain_flags & (1u << n)) != 0; };
    switch (stop_kind(id)) {
      case 1011:
        return bit(0);
      case 1013:
        return rooms_only && bit(3);
      case 1014:
        return rooms_only && bit(1) && event_clear;
      case 1015:
        return rooms_only && bit(2);
      case 1016:
        return rooms_only && bit(5);
      default:
        return true;
    }
  }
};

// Sorts records by the call that will place them: kind 1 as units, kinds 3 to 12 as objects. Other
// kinds and unknown ids are dropped, and a weighted pick spent on one is not replaced. Repeated
// ids are kept and give several markers.
struct stop_lists_t {
  std::vector<const info::unitinf_t*> units;
  std::vector<const info::unitinf_t*> objects;

  void take(std::int32_t id) {
    const info::unitinf_t* record = info::find_unitinf(id);
    if (record == nullptr) return;
    if (record->kind == 1) units.push_back(record);
    else if (record->kind >= 3 && record->kind <= 12) objects.push_back(record);
  }
};

// 1.0 plus one for each weighted race column of the floor whose race is marked dangerous (bit 7
// of byte 0x48); above 1.0 it becomes sqrt(scale + 2).
double compute_stop_weight_scale(const info::floorinf_t* floor) {
  // The record looked up below holds race ids in its weight columns, matched by position with the
  // floor's own weights. One dangerous race gives scale 2 and a result of sqrt(4) = 2; two give
  // sqrt(5), about 2.24; none leaves 1.0.
  double scale = 1.0;
  const info::floorinf_t* header = info::find_floorinf(static_cast<std::int32_t>(0x80000000u));
  if (header == nullptr || floor == nullptr) return scale;
  for (std::size_t column = 0; column < 16; ++column) {
    const std::int32_t race = truncate_to_int32(header->weights[column]);
    if (race == 0 || !(floor->weights[column] > 0.0f)) continue;
    const info::unitinf_t* record = info::find_unitinf(race);
    if (record != nullptr && (unit::info_byte(record, 0x48) & 0x80) != 0) scale += 1.0;
  }
  return scale > 1.0 ? std::sqrt(scale + 2.0) : scale;
}

}  // namespace

// Gathers forced and weighted stops into two lists, then places them. The placed flag is only ever
// set, never cleared, so a caller can pass the same one to several calls and must initialise it
// first.
void system_t::add_initial_stops(const std::int8_t range[2], bool corridors_only, bool rooms_only, bool forced,
                                 bool& placed) {
  std::int32_t count = range[0] < range[1] ? draw_uniform_int_from(rng_trap, range[0], range[1]) : range[0];
  // A forced call goes on even with a count below 1; the weighted loop then picks nothing and just
  // the forced list is placed.
  if (count < 1 && !forced) return;

  // No floor event counts as clear. The flag both opens the gate of stop 1014 and allows its boost
  // below.
  const bool event_clear = !floor_event || (*floor_event & 0x200) == 0;
  stop_gates_t gates{0xFF, rooms_only, event_clear};
  const info::floorinf_t* current = floor_state ? floor_state->floor : nullptr;
  if (current != nullptr) {
    const terrain_t terrain = get_terrain(*current);
    if (terrain.valid) gates.terrain_flags = static_cast<std::uint8_t>(terrain.field.stage_flags);
  }

  const std::int32_t key = difficulty ? difficulty->id : 0;
  const std::int32_t level = floor_state ? static_cast<std::int32_t>(floor_state->floor_level) : 0;
  const game_mode_state_t& mode = game_mode_state();
  const std::int32_t selector = mode.maze_rank > 0 ? mode.maze_value : 0;

  stop_lists_t lists;
  // Forced stops pass the same gates but do not use up the count.
  if (forced)
    for (std::int32_t id : collect_dropped_by_sign(level, key, selector))
      if (gates.open(id)) lists.take(id);

  weighted_ids_t weighted = collect_dropped_weighted(level, key, selector);
  // Closed stops go before the total is taken, so their weight neither absorbs picks nor distorts
  // the ratio used for the boost.
  std::erase_if(weighted.entries, [&](const auto& entry) { return !gates.open(entry.value); });
  const double total = sum_weights(weighted.entries.begin(), weighted.entries.end());
  if (event_clear) {
    bool boosted = false;
    for (auto& entry : weighted.entries) {
      if (stop_kind(entry.value) != kPressureStop) continue;
      // NaN marks the scale as not yet computed. The first call that meets an open pressure stop
      // fills it, and later calls reuse that value even if the current floor differs.
      if (!boosted && std::isnan(stop_weight_scale)) stop_weight_scale = compute_stop_weight_scale(current);
      boosted = true;
      if (stop_weight_scale != 1.0) entry.weight *= stop_weight_scale;
    }
    const double boosted_total = sum_weights(weighted.entries.begin(), weighted.entries.end());
    // The count grows with the square root of the weight gain. With 1014 at weight 10, others at
    // 30 and scale 2, the total goes from 40 to 50; sqrt(1.25) * 3 is about 3.35, so 3 picks
    // become 4. The cap keeps the conversion within 32 bits.
    if (boosted && boosted_total > total)
      count = static_cast<std::int32_t>(std::min(std::ceil(std::sqrt(boosted_total / total) * count), 2147483647.0));
  }
  // Entries were erased and reweighted directly, so the total must be rebuilt before the picks use
  // it.
  weighted.total = sum_weights(weighted.entries.begin(), weighted.entries.end());
  for (std::int32_t pick = 0; pick < count && !weighted.entries.empty(); ++pick)
    lists.take(*data::pick_weighted(rng_trap, weighted.span(), weighted.total));

  const place_cells_t cells = collect_place_cells(1, false, corridors_only, rooms_only);
  for (const info::unitinf_t* record : lists.units) {
    grid_point_t point = kInvalidPoint;
    std::int32_t dir = 4;
    // A record that finds no place is skipped, so fewer stops than the count may appear.
    if (!choose_place(*record, point, dir, cells, 0.0)) continue;
    if (add_npc_unit(*record, point, dir, 1, static_cast<std::int32_t>(0x80000000u), false, false, false, nullptr, 0, 0)
            .unit)
      placed = true;
  }
  // Objects go down after all units, from the same cell list.
  for (const info::unitinf_t* record : lists.objects) {
    grid_point_t point = kInvalidPoint;
    std::int32_t dir = 4;
    if (!choose_place(*record, point, dir, cells, 0.0)) continue;
    if (add_lower(*record, point, 0, 0).object) placed = true;
  }
}

}  // namespace velkor::battle
