// Computer-controlled units entering a battle, the floor's pool of enemy races and the gates of
// the random spawns: the population cap and the special chance.
#include <algorithm>
#include <bit>
#include <cstring>

#include "battle_records/bt_config.h"
#include "battle/core/system.h"
#include "battle_records/difficulty_records.h"
#include "battle_records/floor_records.h"
#include "battle/unit/creation.h"
#include "battle/unit/placement_changes.h"
#include "data/sections/dungeon_values.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/math/rounding.h"

namespace velkor::battle {

namespace {

constexpr std::size_t kUnitFlagByteA = 0x46;
constexpr std::size_t kUnitFlagByteC = 0x49;
constexpr std::int32_t kVariantPassive = 49;
constexpr std::int32_t kPuppetPassive = 41;
// The lowest int32 means that no value was given: as a level it selects the floor's own, as a
// puppet id it is skipped.
constexpr auto kUseFloorLevel = static_cast<std::int32_t>(0x80000000u);

// The first kind-49 passive of the record whose value names a unit record.
const info::unitinf_t* variant_of(const info::unitinf_t& record) {
  for (const info::passiveinf_t& passive : info::equal_range_passiveinf(record.id))
    if (passive.kind == kVariantPassive)
      if (const info::unitinf_t* target = info::find_unitinf(passive.value_id)) return target;
  return nullptr;
}

// A special unit takes its record's variant, and the variant's, until a record has none; a
// record met a second time ends the chain and is used.
const info::unitinf_t& resolve_variant(const info::unitinf_t& record) {
  // Example: if A's variant is B and B's is A, met grows to A, B; the second A is found in it, the
  // loop is logged and A is returned. Without the list such records would never end the search.
  const info::unitinf_t* chosen = &record;
  std::vector<std::int32_t> met{record.id};
  // Each record on the way needs this bit itself; a variant without it ends the chain and is the
  // one used.
  while ((unit::info_byte(chosen, kUnitFlagByteC) & 0x02) != 0) {
    const info::unitinf_t* next = variant_of(*chosen);
    if (next == nullptr) break;
    chosen = next;
    if (std::find(met.begin(), met.end(), next->id) != met.end()) {
      GetLogStream() << "battle\\btSystem(-1): error: unit variants loop. " << std::hex
                     << static_cast<std::uint32_t>(next->id) << std::dec << LOG::log_endl;
      break;
    }
    met.push_back(next->id);
  }
  return *chosen;
}

// Gives each cell its own seeds without drawing a number. Cell (3, 5) rotates the four words by 6,
// 3, 5 and 8 bits; cell (0, 0) leaves them as they are. The unsigned casts and the mask keep each
// rotation within 0 to 31.
seed_block_t seeds_for_cell(const seed_block_t& seeds, grid_point_t point) {
  const auto x = static_cast<std::uint32_t>(point.x);
  const auto z = static_cast<std::uint32_t>(point.z);
  return {std::rotl(seeds[0], static_cast<int>((x ^ z) & 31)), std::rotl(seeds[1], static_cast<int>(x & 31)),
          std::rotl(seeds[2], static_cast<int>(z & 31)), std::rotl(seeds[3], static_cast<int>((x + z) & 31))};
}

}  // namespace

// Builds the unit first and enters it in the map only when that succeeded; a failure returns an
// empty pair and leaves the map as it was. The returned sequence stays empty when no_actor is set.
placed_unit_t system_t::add_npc_unit(const info::unitinf_t& given, grid_point_t point, std::int32_t dir,
                                             std::int32_t mode, std::int32_t level, bool second_table, bool special,
                                             bool no_actor, command_handle_t* handle, std::uint8_t /*option*/,
                                             std::int32_t extra) {
  const info::unitinf_t& record = special ? resolve_variant(given) : given;
  const auto floor_level = static_cast<std::int32_t>(floor_state ? floor_state->floor_level : 0);
  // Replaced before the offsets below, so that they add to the real floor level and not to the
  // marker.
  if (level == kUseFloorLevel) level = floor_level;
  if (mode == 1)
    level = unit::wrapping_add(level, info::difficulty_level_offset(difficulty, second_table, floor_level));
  // second_table wins over special for the base bits. The outcomes are 0x100 for a plain unit,
  // 0x200 for the second table, 0xC00 for a special one and 0xE00 for both.
  std::int32_t type = second_table ? 0x200 : special ? 0 : 0x100;
  if (special) {
    type += 0xC00;
    level = unit::wrapping_add(level, get_config_int(118, 0));
  }

  unit::enemy_args_t args;
  static_cast<unit::object_args_t&>(args) =
      make_object_args(this, *next_serial, &record, point, dir, seeds_for_cell(seeds, point), type, nullptr);
  args.is_new = true;
  args.extra = extra;
  // Keeps the level one above the lowest int32, so a wrapped sum can't be taken for
  // kUseFloorLevel.
  args.level = std::max(level, -0x7FFFFFFF);
  std::shared_ptr<unit::enemy_unit_t> unit = make_enemy_unit(args);
  if (!unit) return {};

  units[unit->serial] = unit;
  unit::note_unit_map_change();
  unit->register_awareness();
  if ((unit::info_byte(unit->info, kUnitFlagByteA) & 0x02) != 0) flagged_cells.reset();
  if (view) {
    for (const auto& [passive, count] : unit->collect_passives(kPuppetPassive)) {
      std::int32_t second_id;
      // Copies the second id out of the raw record at byte 20; memcpy avoids reading it through a
      // pointer of the wrong type.
      std::memcpy(&second_id, reinterpret_cast<const std::uint8_t*>(passive) + 20, sizeof second_id);
      for (std::int32_t id : {passive->value_id, second_id})
        if (id != kUseFloorLevel) view->preload_puppet(id);
    }
  }

  command_handle_t sequence;
  if (!no_actor) {
    sequence = queue_npc_appearance(*unit, handle != nullptr);
    hand_over_appearance(sequence, unit->serial, handle);
  }
  if ((unit->type & 0x200) != 0) {
    track_appear_time(*unit);
    second_table_units.push_back(unit);
  }
  return {unit, sequence};
}

// Filled on demand: a call made before the floor is known returns an empty pool, and a later call
// tries again because the entries are still empty.
system_t::race_distributer_t& system_t::get_race_distributer() {
  if (!enemy_races) enemy_races = std::make_unique<race_distributer_t>(seeds);
  if (enemy_races->entries.empty() && floor_state && floor_state->floor != nullptr) {
    const info::floorinf_t* header = info::find_floorinf(static_cast<std::int32_t>(0x80000000u));
    for (std::size_t column = 0; header != nullptr && column < 16; ++column) {
      const float weight = floor_state->floor->weights[column];
      // The floor record gives the weight of a column, and the header record gives the race number
      // in the same column, stored as a float. A weight of 2.5 over a header value of 7.0 becomes
      // the entry {2.5, 7}.
      if (weight > 0.0f) enemy_races->entries.push_back({weight, truncate_to_int32(header->weights[column])});
    }
    enemy_races->prepare();
  }
  return *enemy_races;
}

std::vector<std::shared_ptr<unit::unit_t>> system_t::spawn_units(grid_point_t point, std::int32_t placement_mode,
                                                                   std::int32_t count, std::int32_t /*unused*/,
                                                                   bool force, float p) {
  // Shared by the gate calls of this batch, so the population is counted once. With 9 living and a
  // cap of 10, a batch of 5 passes the gate throughout and may go over the cap. The result can
  // hold fewer units than count.
  std::int32_t decision = 0;
  candidate_list_t candidates;
  const population_gate_t gate = [&](race_distributer_t& races) {
    return spawn_race_if_below_cap(decision, force, races);
  };
  std::vector<std::shared_ptr<unit::unit_t>> made;
  for (std::int32_t i = 0; i < count; ++i) {
    placed_unit_t added = add_reinforcement_enemy(point, placement_mode, gate, p, candidates, 0.75);
    if (added.unit) made.push_back(std::move(added.unit));
  }
  return made;
}

// decision is 0 while open, then 1 for allowed or -1 for refused, and the caller keeps it between
// calls. A refusal returns race 0 without picking.
std::int32_t system_t::spawn_race_if_below_cap(std::int32_t& decision, bool force, race_distributer_t& races) {
  if (decision == 0) {
    if (force) {
      decision = 1;
    } else {
      std::int32_t living = 0;
      // Counts types with bit 0x100 or 0x400, so a unit with only 0x200 does not use up the cap,
      // nor does one below 1 HP.
      for (const auto& [serial, unit] : units)
        if (unit && (unit->type & 0x500) != 0 && (unit::info_byte(unit->info, kUnitFlagByteA) & 0x02) == 0 &&
            unit->get_raw_hp() >= 1.0)
          ++living;
      const std::uint32_t rooms = stratum && stratum->structure ? stratum->structure->room_count : 0;
      // Halves go to the even number: 1.5 per room gives 4 for three rooms (4.5) and 8 for five
      // (7.5). Without rooms the cap is 0 and only force lets units in.
      const double cap = round_half_even(get_config_real(94, 1.0) * static_cast<double>(rooms));
      decision = living < cap ? 1 : -1;
    }
  }
  return decision > 0 ? races.pick() : 0;
}

bool system_t::spawn_chance(float p) {
  // Written as a negation so that NaN is refused too. Neither this exit nor the next one draws a
  // random number.
  if (!(p > 0.0f)) return false;
  if (p >= 1.0f) return true;
  return data::chance_test(p);
}

}  // namespace velkor::battle
