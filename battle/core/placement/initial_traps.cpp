// The traps a floor starts with (and those the rules lay later): forced ones from the drop
// table's list, then weighted draws; of the one-of traps (flag byte B bit 6) at most one.
#include <algorithm>
#include <vector>

#include "battle/core/floor_change.h"
#include "battle/core/system.h"
#include "battle_records/drop_queries.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle {

namespace {

// Byte offset into a unit record. Two bits of it matter here: 0x04 lets a trap into gated draws,
// 0x40 marks a one-of trap.
constexpr std::size_t kTrapFlagByteB = 0x47;

std::uint8_t flag_byte_b(std::int32_t id) { return unit::info_byte(info::find_unitinf(id), kTrapFlagByteB); }

}  // namespace

// With a reversed pair such as 5 and 2 both paths give 5, and rng_trap is left alone unless lo is
// below hi. The result is true only when at least one trap really landed.
bool system_t::add_initial_traps_for_floor(bool use_maximum, bool exclude_kind4) {
  const info::floorinf_t* record = get_trap_floor_record();
  if (record == nullptr) return false;
  const std::int32_t lo = record->trap_count[0];
  const std::int32_t hi = record->trap_count[1];
  std::int32_t count;
  if (use_maximum) count = std::max(lo, hi);
  else count = lo < hi ? draw_uniform_int_from(rng_trap, lo, hi) : lo;
  return add_initial_traps(record, count, exclude_kind4, count, true, false, nullptr) > 0;
}

// count limits the weighted draws, not the traps: forced ones come on top, and a draw whose trap
// finds no place is still spent.
std::int32_t system_t::add_initial_traps(const info::floorinf_t* record, std::int32_t count, bool exclude_kind4,
                                         std::int32_t /*unused*/, bool forced, bool gated, command_handle_t* handle) {
  if (record == nullptr && get_trap_floor_record() == nullptr) return 0;
  const place_cells_t cells = collect_place_cells(1, false, false, true);
  const std::int32_t key = difficulty ? difficulty->id : 0;
  const std::int32_t level = floor_state ? static_cast<std::int32_t>(floor_state->floor_level) : 0;

  weighted_ids_t weighted = collect_dropped_by_level(level, key);
  // Must come first, since the filters and the draw below dereference the looked-up record without
  // a null test.
  std::erase_if(weighted.entries, [](const auto& entry) { return info::find_unitinf(entry.value) == nullptr; });
  const std::int32_t kind = floor_state ? floor_kind(floor_state->mode_word) : 0;
  if (exclude_kind4 || kind != 0) {
    std::erase_if(weighted.entries, [](const auto& entry) {
      const info::unitinf_t* trap = info::find_unitinf(entry.value);
      const std::int32_t sub_kind = unit::info_int(trap, 0x14);
      return trap->kind == 4 && (sub_kind == 3 || sub_kind == 4);
    });
  }
  bool one_of = !gated;
  if (gated) {
    std::erase_if(weighted.entries, [](const auto& entry) {
      const std::uint8_t b = flag_byte_b(entry.value);
      return (b & 0x04) == 0 || (b & 0x40) != 0;
    });
  }

  std::int32_t placed = 0;
  const auto place = [&](const info::unitinf_t& trap) {
    // An invalid point makes choose_place search the cells, and direction 4 is kept because only
    // values above 7 are redrawn.
    grid_point_t point = kInvalidPoint;
    std::int32_t dir = 4;
    if (!choose_place(trap, point, dir, cells, 0.0)) return;
    if (!add_lower(trap, point, 0, 0, handle).object) return;
    ++placed;
    // A forced one-of trap also empties the weighted entries of their one-of traps. With gated set
    // they are gone already, so the flag starts off.
    if (one_of && (unit::info_byte(&trap, kTrapFlagByteB) & 0x40) != 0) {
      std::erase_if(weighted.entries, [](const auto& entry) { return (flag_byte_b(entry.value) & 0x40) != 0; });
      one_of = false;
    }
  };

  if (forced)
    for (std::int32_t id : collect_dropped(level, key))
      if (const info::unitinf_t* trap = info::find_unitinf(id)) place(*trap);
  for (std::int32_t pick = 0; pick < count && !weighted.entries.empty(); ++pick) {
    // Summed again for each pick, because place may have erased entries.
    const double total = sum_weights(weighted.entries.begin(), weighted.entries.end());
    // The id is copied out before place runs, as an erase there would leave the picked pointer
    // dangling.
    const std::int32_t id = *data::pick_weighted(rng_trap, weighted.span(), total);
    place(*info::find_unitinf(id));
  }
  return placed;
}

}  // namespace velkor::battle
