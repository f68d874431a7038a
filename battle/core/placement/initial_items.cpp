// The items a floor starts with: per-category counts from the item floor record trimmed to its
// budget, the two bonus items of the difficulty, the floor's fixed items and weighted draws
// per category.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle_records/drop_queries.h"
#include "data/items/equipment.h"
#include "data/items/item_making.h"
#include "data/sections/streak_rolls.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle {

namespace {

// Slot 0 is the budget for the whole floor and the categories start at 1, which is why the loops
// over categories skip 0.
constexpr std::size_t kCategories = 14;
using counts_t = std::array<std::int32_t, kCategories>;

// Reads a float at a byte offset through memcpy, which needs no alignment. A missing difficulty
// gives 0, and place_bonus then does nothing.
float difficulty_float(const info::difficultyinf_t* difficulty, std::size_t offset) {
  if (difficulty == nullptr) return 0.0f;
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(difficulty) + offset, sizeof value);
  return value;
}

// 0 for another floor kind, 1 to 3 for the three special stages.
bool is_equipment_kind(std::int32_t kind) { return kind == 7 || kind == 8 || kind == 9; }

// Shared by every placement of one call. It holds references, so it must not outlive the system or
// the cell list; placed only goes from false to true, so a later failure does not hide an earlier
// success.
struct placing_t {
  system_t& system;
  const place_cells_t& cells;
  const info::floorinf_t* floor;
  bool placed = false;
};

// Picks the place first, then builds the item and hands it to the system. Either step may fail,
// and the item is then dropped without another try.
bool place_initial_item(placing_t& context, const info::unitinf_t& record) {
  system_t& system = context.system;
  grid_point_t point = kInvalidPoint;
  std::int32_t dir = 4;
  if (!system.choose_place(record, point, dir, context.cells, 0.0)) return false;
  data::item_t item;
  item.id = record.id;
  item.info = &record;
  if (is_equipment_kind(record.kind)) {
    item.flags = data::item_t::kEquipment;
  } else {
    item.stack_count = 1;
  }
  // These kinds take their stack count from the record, replacing the 1 set above. The count has
  // to be settled before the item is finished and added, since both calls receive it.
  if (record.kind == 6 || record.kind == 10 || record.kind == 11) {
    item.stack_count = unit::info_int(&record, 28);
    data::settle_curse_and_identification(item, system.rng_acq[0], 0, 0);
  } else if (context.floor != nullptr) {
    data::finish_made_item(item, context.floor, system.rng_acq.data(), system.difficulty, item.stack_count);
  } else {
    data::settle_curse_and_identification(item, system.rng_acq[0], 0, 0);
  }
  if (!system.add_item(record, point, 0, item).item) return false;
  context.placed = true;
  return true;
}

// The counts above the budget come down one at a time: categories with more items are picked
// more often.
void trim_to_budget(system_t& system, counts_t& n) {
  auto sum = [&n] {
    std::int64_t s = 0;
    for (std::size_t i = 1; i < kCategories; ++i) s += n[i];
    return s;
  };
  std::int64_t s = sum();
  // Within the budget nothing is drawn, so rng_trap stays where it was.
  if (s <= n[0]) return;
  const std::uint32_t mode_word = system.floor_state ? system.floor_state->mode_word : 0;
  const std::uint32_t floor_no = mode_word & 0xFFFF;
  const bool mode_a = floor_no >= 1 && floor_no <= 3 && ((mode_word >> 16) & 0xFF) == 0;
  if (mode_a) {
    while (s > n[0]) {
      std::vector<std::size_t> pool;
      for (std::size_t i = 1; i < kCategories; ++i) {
        if (n[i] <= 0) continue;
        // Copies in the pool are the odds of losing an item. With budget 2, n[1] = 1 and n[6] = 3
        // the pool is 1, 6, 6, 6; a draw at position 2 lowers n[6] to 2 and leaves 1, 6, 6.
        const int copies = (i <= 5 || i == 7) ? 1 : (n[i] > 1 ? 3 : 2);
        pool.insert(pool.end(), static_cast<std::size_t>(copies), i);
      }
      if (pool.empty()) return;
      do {
        const std::uint32_t r = system.rng_trap.next();
        const std::size_t at = r % pool.size();
        const std::size_t category = pool[at];
        --n[category];
        --s;
        // A category that reaches zero loses all its copies, or a later draw could push its count
        // below zero. Otherwise only the drawn copy goes, which lowers its odds until the pool is
        // rebuilt.
        if (n[category] == 0) std::erase(pool, category);
        else pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
      } while (pool.size() >= 2 && s > n[0]);
      s = sum();
    }
    return;
  }
  // The shuffle runs on a copy, so it does not advance rng_trap, which gives exactly one draw per
  // removed item. The copy lives outside the loop and carries its sequence on from round to round.
  Xorshift::xorshift_t<64> shuffler = system.rng_trap;
  for (;;) {
    std::vector<std::size_t> pool;
    s = 0;
    for (std::size_t i = 1; i < kCategories; ++i) {
      if (n[i] <= 0) continue;
      pool.insert(pool.end(), n[i] > 1 ? 3u : 2u, i);
      s += n[i];
    }
    // Past this check the sum is above a budget of at least 1, so the pool is not empty and the
    // modulo below is valid.
    if (s <= n[0]) return;
    shuffle_forward(pool.begin(), pool.end(), shuffler);
    const std::uint32_t r = system.rng_trap.next();
    --n[pool[r % pool.size()]];
  }
}

void place_bonus(placing_t& context, float p, std::size_t roll, std::int32_t first_id, std::int32_t ids) {
  // Written as a negation so that NaN is refused too. Returning here leaves the streak state
  // untouched.
  if (!(p > 0.0f)) return;
  data::streak_roll_pair_t& rolls = data::streak_rolls_section().modify();
  if (!data::roll_with_streak(rolls[roll].state, p, rolls[roll].generator)) return;
  // Covers first_id to first_id + ids - 1: with 0x0620000A and 2, the ids 0x0620000A and
  // 0x0620000B. An id without a record places nothing, though the roll has been spent.
  const std::int32_t id = first_id + draw_uniform_int_from(context.system.rng_item, 0, ids - 1);
  if (const info::unitinf_t* record = info::find_unitinf(id)) place_initial_item(context, *record);
}

}  // namespace

bool system_t::add_initial_item(bool all) {
  const info::floorinf_t* floor = get_item_floor_record();
  if (floor == nullptr) return false;
  // Thirteen pairs of signed bytes, low then high, the first being the budget. A pair of 2 and 5
  // draws from 2 to 5; equal or reversed bounds give the low one without a draw, and negative
  // results become 0.
  const auto* pairs = reinterpret_cast<const std::int8_t*>(floor) + 44;
  counts_t n{};
  for (std::size_t i = 0; i < 13; ++i) {
    const std::int32_t lo = pairs[i * 2];
    const std::int32_t hi = pairs[i * 2 + 1];
    std::int32_t count;
    if (all) count = std::max(lo, hi);
    else count = lo >= hi ? lo : draw_uniform_int_from(rng_item, lo, hi);
    n[i] = std::max(count, 0);
  }
  if (!all) {
    // An empty budget ends the call before the bonus and fixed items as well. With all set, the
    // budget is neither tested nor applied.
    if (n[0] < 1) return false;
    trim_to_budget(*this, n);
  }

  const place_cells_t cells = collect_place_cells(1, false, false, true);
  placing_t context{*this, cells, floor};
  const std::size_t column = special_stage_column(floor);
  // The two runs start 16 bytes apart, room for four floats each, so columns 0 to 3 stay within
  // their own run.
  place_bonus(context, difficulty_float(difficulty, 140 + 4 * column), 0, 0x06300001, 8);
  place_bonus(context, difficulty_float(difficulty, 156 + 4 * column), 1, 0x0620000A, 2);

  const std::int32_t key = difficulty ? difficulty->id : 0;
  const auto floor_key = static_cast<std::int32_t>(floor_state ? floor_state->floor_key : 0);
  // Bonus and fixed items do not lower n, so they come on top of the budget.
  for (std::int32_t id : collect_dropped_items(floor_key, key))
    if (const info::unitinf_t* record = info::find_unitinf(id)) place_initial_item(context, *record);

  const std::int32_t level = floor_state ? static_cast<std::int32_t>(floor_state->floor_level) : 0;
  const weighted_ids_t candidates = dropped_candidates(level, key);
  if (all) {
    // Each candidate is placed once, whatever its weight; its category's count only decides
    // whether it takes part.
    for (const auto& entry : candidates.entries) {
      const info::unitinf_t* record = info::find_unitinf(entry.value);
      if (record != nullptr && n[static_cast<std::size_t>(item_placement_class(*record))] > 0)
        place_initial_item(context, *record);
    }
  } else {
    std::array<weighted_ids_t, kCategories> lists;
    for (const auto& entry : candidates.entries) {
      const info::unitinf_t* record = info::find_unitinf(entry.value);
      // Ids without a record are left out here, which is what lets the draw below use the lookup
      // result unchecked. The class indexes the array directly and must stay below 14.
      if (record != nullptr) lists[static_cast<std::size_t>(item_placement_class(*record))].add(entry.weight, entry.value);
    }
    for (std::size_t i = 1; i < kCategories; ++i) {
      // Lists do not shrink as they are drawn from, so one item can come up repeatedly. The empty
      // test guards the dereference of the pick.
      for (std::int32_t k = 0; k < n[i] && !lists[i].entries.empty(); ++k) {
        const std::int32_t id = *data::pick_weighted(rng_item, lists[i].span(), lists[i].total);
        place_initial_item(context, *info::find_unitinf(id));
      }
    }
  }
  return context.placed;
}

}  // namespace velkor::battle
