#include <cmath>
#include <vector>

#include "battle/bt_config.h"
#include "battle/drop_records.h"
#include "data/items/equipment.h"
#include "data/items/item_passives.h"
#include "data/sections/game_variables.h"
#include "data/items/item_record.h"
#include "vlib/info_lookups.h"
#include "vlib/random_draws.h"
#include "vlib/random_seed.h"
#include "vlib/rounding.h"

namespace velkor::data {
namespace {

constexpr int32_t kCurseAbility = 41;
constexpr int32_t kMarkAbility = 19;
constexpr uint32_t kAbilitySeedVariable = 23;
constexpr int32_t kRollableAbilities[] = {1, 3, 4, 5, 6, 7, 8, 9};

// The ability engine: a 32-bit xorshift whose draws are the new state shifted right by one.
struct ability_engine_t {
  xorshift32_t state;
  uint32_t next() { return state.next31(); }
};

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
  for (int i = 1; i < slots; ++i) {
    const int j = draw_uniform_int_from(engine, 0, i, 0x7FFFFFFFu);
    if (j != i) std::swap(item.abilities[i], item.abilities[j]);
  }
  store_ability_seed(engine.state.state());
  if (slots == 2 && item.abilities[0] <= 0 && item.abilities[1] > 0) std::swap(item.abilities[0], item.abilities[1]);
}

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

bool item_t::add_ability(int32_t ability) {
  if (ability <= 0) return false;
  if (ability == kCurseAbility) {
    if (!is_equipment() || is_cursed() || innately_cursed(*this)) return false;
    flags |= kCursed;
    return true;
  }
  const int32_t type = item_type();
  if (info == nullptr || (type != 7 && type != 8)) return false;
  if (ability == kMarkAbility) {
    if (has_passive_0x24000014(*this)) return false;
    flags |= kMark;
    return true;
  }
  if (slot_count() == 1) {
    if (abilities[0] == ability) return false;
    abilities[0] = ability;
    return true;
  }
  for (int slot = 0; slot < 2; ++slot) {
    if (abilities[slot] <= 0) {
      place_ability(*this, slot, ability);
      return true;
    }
  }
  if (ability == 1 && (abilities[0] == 1 || abilities[1] == 1)) return false;
  const bool differs[2] = {abilities[0] != ability, abilities[1] != ability};
  if (!differs[0] && !differs[1]) return false;
  if (differs[0] != differs[1]) {
    place_ability(*this, differs[0] ? 0 : 1, ability);
    return true;
  }
  ability_engine_t engine{xorshift32_t(ability_seed())};
  const int slot = draw_uniform_int_from(engine, 0, 1, 0x7FFFFFFFu);
  const uint32_t drawn = engine.state.state();
  store_ability_seed(drawn);
  place_ability(*this, slot, ability);
  store_ability_seed(drawn);
  return true;
}

bool item_t::can_add_ability(int32_t ability) {
  if (!is_equipment()) return false;
  const int32_t saved_abilities[2] = {abilities[0], abilities[1]};
  const uint32_t saved_flags = flags;
  const int32_t saved_seed = get_signed(kAbilitySeedVariable);
  const bool result = add_ability(ability);
  abilities[0] = saved_abilities[0];
  abilities[1] = saved_abilities[1];
  flags = saved_flags;
  // An absent variable reads 0, and setting 0 to it leaves the variable list unchanged.
  set_ivalue(kAbilitySeedVariable, saved_seed);
  return result;
}

bool item_t::has_ability(int32_t ability) const { return is_equipment() && holds_ability(*this, ability); }

int item_t::ability_count() const {
  if (!is_equipment()) return 0;
  int count = 0;
  const int slots = slot_count();
  for (int slot = 0; slot < slots; ++slot) count += abilities[slot] > 0 ? 1 : 0;
  return count;
}

int32_t item_t::ordinary_value() const {
  const int32_t type = item_type();
  if (info != nullptr && (type == 6 || type == 10 || type == 11) && info->value_switch != 0) return info->value;
  return INT32_MIN;
}

void item_t::make_equipment(const info::floorinf_t* floor, Xorshift::xorshift_t<64>* generators,
                            const info::difficultyinf_t* difficulty, int32_t curse, int mode) {
  Xorshift::xorshift_t<64> item_generator = generators[0];
  generators[0].next();
  const int32_t type = item_type();
  if (info != nullptr && (type == 7 || type == 8) && floor != nullptr) {
    int32_t base_count = 0;
    for (const info::passiveinf_t& record : info::equal_range_passiveinf(id)) {
      const bool counts = type == 7 ? (record.kind == 2 || record.kind == 21) : record.kind == 3;
      base_count += counts ? 1 : 0;
    }
    const int16_t* range = type == 7 ? floor->plus_level_kind7 : floor->plus_level_kind8;
    const int32_t floor_level = floor->level;
    const int slots = slot_count();
    for (int pass = ability_count(); pass < slots; ++pass) {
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
        const double chance = total / static_cast<double>(candidates.size());
        if (item_generator.test_probability(chance)) {
          const int32_t* picked =
              pick_weighted(item_generator, std::span<const weighted_entry_t<int32_t>>(candidates), total);
          if (picked != nullptr) add_ability(*picked);
        }
      }
      if (pass == 0) {
        const double mark_rate = drop_rate(drop_key(kMarkAbility, type), difficulty, floor_level);
        if (generators[1].test_probability(mark_rate) && !has_passive_0x24000014(*this)) flags |= kMark;
        if (floor->floor_id != 0x25000001) {
          const double curse_rate = drop_rate(kCurseAbility, difficulty, floor_level);
          if (generators[2].test_probability(curse_rate) && is_equipment() && !is_cursed() && !innately_cursed(*this))
            flags |= kCursed;
        }
      }
    }
    if ((info->flags1 & info::unitinf_t::kAlwaysAnAbility) != 0) {
      bool rollable = false;
      for (int32_t ability : kRollableAbilities) rollable = rollable || holds_ability(*this, ability);
      if (!rollable) add_ability(1);
    }
    const int32_t score = base_count + ability_count();
    const double a = get_config_real(104, 0.0);
    const double b = get_config_real(102, 0.0);
    const double c = get_config_real(103, 99.0);
    const double d = get_config_real(101, 1.0);
    const double t = c == d ? 1.0 : (floor_level - d) / (c - d);
    const double factor = a == b ? b : b + (a - b) * t;
    const int32_t shift = truncate_to_int32(std::round(score * factor));
    int32_t lower = range[0];
    int32_t upper = range[1];
    if (shift > 0) lower += shift;
    if (shift < 0) upper += shift;
    const int32_t drawn = lower >= upper ? lower : draw_uniform_int_from(item_generator, lower, upper);
    const int32_t cap = get_config_int(10, 99);
    int32_t plus = truncate_to_int32(round_half_even(static_cast<double>(drawn) - info->base[0]));
    if (plus > cap) plus = cap;
    if (plus < -cap) plus = -cap;
    level = plus;
  }
  settle_curse_and_identification(*this, generators[3], curse, mode);
}

void item_t::finish_made_item(const info::floorinf_t* floor, Xorshift::xorshift_t<64>* generators,
                              const info::difficultyinf_t* difficulty, int32_t count) {
  if (is_equipment() && floor != nullptr) {
    make_equipment(floor, generators, difficulty, -1, 2);
    return;
  }
  if (!is_equipment()) stack_count = count;
  settle_curse_and_identification(*this, generators[3], -1, 2);
}

void item_t::accumulate_values(double* base, double* status, double* bonus, double* level_sum, const double* scales,
                               const passive_table_t* passives) const {
  if (info == nullptr) return;
  const int32_t type = info->kind;
  if (type < 6 || type > 9) return;
  if (type != 9) *base += info->base[0];
  float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const uint16_t codes = info->modifier_codes();
  for (int k = 0; k < 4; ++k) {
    const unsigned code = (codes >> (4 * k)) & 0xF;
    if (!(code & 0x8)) continue;
    const unsigned index = code & 0x3;
    float value = info->modifier_value(k);
    if (code & 0x4) value *= static_cast<float>(scales[index]);
    sums[index] += value;
  }
  for (int i = 0; i < 4; ++i) status[i] += sums[i];
  if (is_equipment() && (type == 7 || type == 8)) {
    passive_table_t own;
    if (passives == nullptr) {
      own = build_passives(*this, 0, true);
      passives = &own;
    }
    any_entry(66, *passives, [&](const info::passiveinf_t& record) {
      *bonus += type == 7 ? record.addend : record.scale;
      return false;
    });
    if (level != 0) *level_sum += level;
  }
}

namespace {

// The status slot that an item's values land in; -1 for none.
int status_slot(const item_t& item) {
  switch (item.item_type()) {
    case 7:
      return (item.info->stack_limit & 0x10) ? 3 : 1;
    case 6:
      return 1;
    case 8:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

void item_t::add_to_status(double* status, const double* scales, const passive_table_t* passives) const {
  const int slot = status_slot(*this);
  double scratch = 0.0;
  double* target = slot >= 0 ? &status[slot] : &scratch;
  accumulate_values(target, status, target, target, scales, passives);
}

void item_t::add_to_cleared_status(double* status, const double* scales) const {
  for (int i = 0; i < 4; ++i) status[i] = 0.0;
  add_to_status(status, scales, nullptr);
}

void item_t::value_summary(const double* scales, double* summary) const {
  for (int i = 0; i < 4; ++i) summary[i] = 0.0;
  const int32_t type = item_type();
  if (type != 6 && type != 7 && type != 8) return;
  double status[4] = {0.0, 0.0, 0.0, 0.0};
  double base = 0.0;
  double bonus = 0.0;
  double level_sum = 0.0;
  accumulate_values(&base, status, &bonus, &level_sum, scales, nullptr);
  summary[0] = level_sum;
  summary[1] = bonus;
  summary[2] = status[status_slot(*this)];
  summary[3] = base;
}

}  // namespace velkor::data
