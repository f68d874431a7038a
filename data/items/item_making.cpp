/*
 * Places abilities in the slots of weapons and armour and rolls the properties of an item newly
 * made on a floor. A new item enters through finish_made_item: equipment with a floor goes on to
 * make_equipment, which rolls abilities, mark and curse before the plus level that depends on
 * them. Slots are filled through add_ability, whose draws run on a seed kept in a game variable,
 * apart from the caller's generators. The generator array must hold four, as index 3 serves the
 * final settling.
 */
#include "data/items/item_making.h"

#include <cmath>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/drop_records.h"
#include "data/items/equipment.h"
#include "data/items/item_passives.h"
#include "data/sections/game_variables.h"
#include "vlib/records/info_lookups.h"
#include "vlib/random/random_draws.h"
#include "vlib/random/random_seed.h"
#include "vlib/math/rounding.h"

namespace velkor::data {
namespace {

constexpr int32_t kCurseAbility = 41;
constexpr int32_t kMarkAbility = 19;
constexpr uint32_t kAbilitySeedVariable = 23;
// Just the numbers that ability_source in item_passives.cpp maps to a source; another one would
// fill a slot and bring no passives.
constexpr int32_t kRollableAbilities[] = {1, 3, 4, 5, 6, 7, 8, 9};

// The ability engine: a 32-bit xorshift whose draws are the new state shifted right by one.
struct ability_engine_t {
  xorshift32_t state;
  uint32_t next() { return state.next31(); }
};

// Zero counts as no seed, since a xorshift state of zero stays zero. A fresh seed is not stored
// here; the callers store the engine's state after their draws.
uint32_t ability_seed() {
  const auto stored = static_cast<uint32_t>(get_signed(kAbilitySeedVariable));
  if (stored != 0) return stored;
  xorshift32_t fresh(NewRandomSeed()[0]);
  return fresh.next();
}

void store_ability_seed(uint32_t seed) { set_ivalue(kAbilitySeedVariable, static_cast<int32_t>(seed)); }

bool holds_ability(const item_t& item, int32_t ability) {
  const int slots = item.slot_count();
  for (int slot = 0; slot < slots; ++slot)
    if (item.abilities[slot] == ability) return true;
  return false;
}

// Writes the ability into the slot, shuffles the kind's slots with the ability seed and packs
// the filled slots in front.
void place_ability(item_t& item, int slot, int32_t ability) {
  item.abilities[slot] = ability;
  ability_engine_t engine{xorshift32_t(ability_seed())};
  const int slots = item.slot_count();
  // Two slots take one draw of 0 or 1, where 0 swaps them; a single slot takes none.
  for (int i = 1; i < slots; ++i) {
    const int j = draw_uniform_int_from(engine, 0, i, 0x7FFFFFFFu);
    if (j != i) std::swap(item.abilities[i], item.abilities[j]);
  }
  store_ability_seed(engine.state.state());
  // The shuffle can leave a lone ability behind the empty slot: {0, 5} becomes {5, 0}.
  if (slots == 2 && item.abilities[0] <= 0 && item.abilities[1] > 0) std::swap(item.abilities[0], item.abilities[1]);
}

// Ability 3 gives key 3 on type 7 and 23 otherwise, the mark 19 or 39. A key of 0 makes drop_rate
// return 0.
int32_t drop_key(int32_t ability, int32_t type) {
  if (ability >= 1 && ability <= 9) return type == 7 ? ability : ability + 20;
  if (ability == kMarkAbility) return type == 7 ? 19 : 39;
  if (ability == kCurseAbility) return kCurseAbility;
  return 0;
}

// The rate of a drop key at the floor level: the difficulty table's record when the game mode
// accepts it, else the game mode's record.
double drop_rate(int32_t key, const info::difficultyinf_t* difficulty, int32_t level) {
  if (key == 0) return 0.0;
  const info::droppedinf_t* record = info::find_droppedinf(key, difficulty != nullptr ? difficulty->id : 0);
  if (record == nullptr || !info::mode_accepts(*record)) record = info::find_mode_droppedinf(key);
  return record != nullptr ? info::rate_by_level(*record, level) : 0.0;
}

bool innately_cursed(const item_t& item) {
  return item.info != nullptr && (item.info->flags1 & info::unitinf_t::kInnatelyCursed);
}

}  // namespace

// A single slot is overwritten by a different ability. Of two slots an empty one is filled first,
// and when both are full, one holding another ability is replaced. On false the item and the seed
// are untouched.
bool add_ability(item_t& item, int32_t ability) {
  if (ability <= 0) return false;
  if (ability == kCurseAbility) {
    if (!item.is_equipment() || item.is_cursed() || innately_cursed(item)) return false;
    item.flags |= item_t::kCursed;
    return true;
  }
  const int32_t type = item.item_type();
  if (item.info == nullptr || (type != 7 && type != 8)) return false;
  if (ability == kMarkAbility) {
    if (has_passive_0x24000014(item)) return false;
    item.flags |= item_t::kMark;
    return true;
  }
  if (item.slot_count() == 1) {
    if (item.abilities[0] == ability) return false;
    item.abilities[0] = ability;
    return true;
  }
  for (int slot = 0; slot < 2; ++slot) {
    if (item.abilities[slot] <= 0) {
      place_ability(item, slot, ability);
      return true;
    }
  }
  if (ability == 1 && (item.abilities[0] == 1 || item.abilities[1] == 1)) return false;
  // With {3, 5} and ability 3 only slot 1 differs, so the item ends with {3, 3}.
  const bool differs[2] = {item.abilities[0] != ability, item.abilities[1] != ability};
  if (!differs[0] && !differs[1]) return false;
  if (differs[0] != differs[1]) {
    place_ability(item, differs[0] ? 0 : 1, ability);
    return true;
  }
  ability_engine_t engine{xorshift32_t(ability_seed())};
  const int slot = draw_uniform_int_from(engine, 0, 1, 0x7FFFFFFFu);
  const uint32_t drawn = engine.state.state();
  // place_ability reads its seed from the variable, so the drawn state must be stored first.
  // Storing it again afterwards drops the shuffle's steps, and the seed moves on by the slot draw
  // alone.
  store_ability_seed(drawn);
  place_ability(item, slot, ability);
  store_ability_seed(drawn);
  return true;
}

// Runs add_ability for real, then puts back what it can write: two slots, flags and seed. A
// further field written there must be saved here too.
bool can_add_ability(item_t& item, int32_t ability) {
  if (!item.is_equipment()) return false;
  const int32_t saved_abilities[2] = {item.abilities[0], item.abilities[1]};
  const uint32_t saved_flags = item.flags;
  const int32_t saved_seed = get_signed(kAbilitySeedVariable);
  const bool result = add_ability(item, ability);
  item.abilities[0] = saved_abilities[0];
  item.abilities[1] = saved_abilities[1];
  item.flags = saved_flags;
  // An absent variable reads 0, and setting 0 to it leaves the variable list unchanged.
  set_ivalue(kAbilitySeedVariable, saved_seed);
  return result;
}

bool has_ability(const item_t& item, int32_t ability) { return item.is_equipment() && holds_ability(item, ability); }

int ability_count(const item_t& item) {
  if (!item.is_equipment()) return 0;
  int count = 0;
  const int slots = item.slot_count();
  for (int slot = 0; slot < slots; ++slot) count += item.abilities[slot] > 0 ? 1 : 0;
  return count;
}

void make_equipment(item_t& item, const info::floorinf_t* floor, Xorshift::xorshift_t<64>* generators,
                    const info::difficultyinf_t* difficulty, int32_t curse, int mode) {
  // The item draws from a copy while the caller's generator moves one step, so the next item's
  // start does not depend on how many draws this one uses.
  Xorshift::xorshift_t<64> item_generator = generators[0];
  generators[0].next();
  const int32_t type = item.item_type();
  if (item.info != nullptr && (type == 7 || type == 8) && floor != nullptr) {
    int32_t base_count = 0;
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(item.id)) {
      const bool counts = type == 7 ? (record.kind == 2 || record.kind == 21) : record.kind == 3;
      base_count += counts ? 1 : 0;
    }
    const int16_t* range = type == 7 ? floor->plus_level_kind7 : floor->plus_level_kind8;
    const int32_t floor_level = floor->level;
    const int slots = item.slot_count();
    // Abilities already present use up passes, so pass 0 with its mark and curse rolls runs only
    // for an item that comes without one.
    for (int pass = ability_count(item); pass < slots; ++pass) {
      std::vector<weighted_entry_t<int32_t>> candidates;
      double total = 0.0;
      for (int32_t ability : kRollableAbilities) {
        const double rate = drop_rate(drop_key(ability, type), difficulty, floor_level);
        if (rate > 0.0) {
          candidates.push_back({rate, ability});
          total += rate;
        }
      }
      if (!candidates.empty()) {
        // The chance is the mean of the positive rates, and the pick is weighted by them: 0.2 and
        // 0.4 give a chance of 0.3, with the second picked two times in three.
        const double chance = total / static_cast<double>(candidates.size());
        if (item_generator.test_probability(chance)) {
          const int32_t* picked =
              pick_weighted(item_generator, std::span<const weighted_entry_t<int32_t>>(candidates), total);
          if (picked != nullptr) add_ability(item, *picked);
        }
      }
      if (pass == 0) {
        const double mark_rate = drop_rate(drop_key(kMarkAbility, type), difficulty, floor_level);
        // The roll stands before the item's own test, so it is made even when the item cannot take
        // the mark. The curse roll keeps the same order.
        if (generators[1].test_probability(mark_rate) && !has_passive_0x24000014(item)) item.flags |= item_t::kMark;
        if (floor->floor_id != 0x25000001) {
          const double curse_rate = drop_rate(kCurseAbility, difficulty, floor_level);
          if (generators[2].test_probability(curse_rate) && item.is_equipment() && !item.is_cursed() &&
              !innately_cursed(item))
            item.flags |= item_t::kCursed;
        }
      }
    }
    if ((item.info->flags1 & info::unitinf_t::kAlwaysAnAbility) != 0) {
      bool rollable = false;
      for (int32_t ability : kRollableAbilities) rollable = rollable || holds_ability(item, ability);
      if (!rollable) add_ability(item, 1);
    }
    const int32_t score = base_count + ability_count(item);
    const double a = get_config_real(104, 0.0);
    const double b = get_config_real(102, 0.0);
    const double c = get_config_real(103, 99.0);
    const double d = get_config_real(101, 1.0);
    const double t = c == d ? 1.0 : (floor_level - d) / (c - d);
    // A straight line through b at floor level d and a at level c, running on past both ends. With
    // d 1, c 99, b 1 and a 2, level 50 gives a factor of 1.5, and a score of 2 shifts by 3.
    const double factor = a == b ? b : b + (a - b) * t;
    const int32_t shift = truncate_to_int32(std::round(score * factor));
    int32_t lower = range[0];
    int32_t upper = range[1];
    // A positive shift lifts only the lower bound, a negative one cuts only the upper. A range of
    // 1 to 4 shifted by 5 starts at 6, past its end, so 6 is taken without a draw.
    if (shift > 0) lower += shift;
    if (shift < 0) upper += shift;
    const int32_t drawn = lower >= upper ? lower : draw_uniform_int_from(item_generator, lower, upper);
    const int32_t cap = get_config_int(10, 99);
    int32_t plus = truncate_to_int32(round_half_even(static_cast<double>(drawn) - item.info->base[0]));
    if (plus > cap) plus = cap;
    if (plus < -cap) plus = -cap;
    item.level = plus;
  }
  settle_curse_and_identification(item, generators[3], curse, mode);
}

// The count applies to non-equipment alone, and equipment without a floor is settled with no
// rolls. make_equipment does its own settling, so the early return keeps it from running twice.
void finish_made_item(item_t& item, const info::floorinf_t* floor, Xorshift::xorshift_t<64>* generators,
                      const info::difficultyinf_t* difficulty, int32_t count) {
  if (item.is_equipment() && floor != nullptr) {
    make_equipment(item, floor, generators, difficulty, -1, 2);
    return;
  }
  if (!item.is_equipment()) item.stack_count = count;
  settle_curse_and_identification(item, generators[3], -1, 2);
}

}  // namespace velkor::data
