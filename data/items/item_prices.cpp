/*
 * Works out item prices, along with the storage limit, the difficulty record, weighted config
 * entries and counts by rule. item_value gives the base value, raised for equipment by step_price
 * for its plus level and by a factor for its abilities, and item_shop_price scales the result.
 * Expansion flags from bit 12 up decide both which expansion is priced next and how large the
 * storage list may grow. The difficulty record is kept between calls until its script variable
 * changes or the cache is reset.
 */
#include "data/items/item_prices.h"

#include <climits>
#include <cmath>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/difficulty_records.h"
#include "data/items/item_making.h"
#include "data/sections/game_variables.h"
#include "data/items/item_list.h"
#include "lua/script_variables.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/log.h"
#include "vlib/random/random_draws.h"
#include "vlib/math/rounding.h"

namespace velkor::data {
namespace {

constexpr int32_t kStepCountLimit = 32767;

// The low 21 bits are a signed number with its sign in bit 20, so 0x1FFFFF reads as -1.
// item_point_price reads the 11 bits above them.
int32_t price_word(const info::unitinf_t& info) {
  const uint32_t low = static_cast<uint32_t>(info.price_word) & 0x1FFFFF;
  return (low & 0x100000) ? static_cast<int32_t>(low | 0xFFE00000u) : static_cast<int32_t>(low);
}

int32_t times_ten(int64_t value) { return static_cast<int32_t>(value * 10); }

struct difficulty_cache_t {
  int32_t key = INT_MAX;
  const info::difficultyinf_t* record = &info::default_difficultyinf();
};

difficulty_cache_t& difficulty_cache() {
  static difficulty_cache_t cache;
  return cache;
}

}  // namespace

// Starts from the top step's price and works down to the level, cutting each result to a multiple
// of ten: with ratio 0.5 and addend 100, 1005 leads to 602.5 and then 600. Levels at or past the
// top cost the top price.
int32_t step_price(int32_t level) {
  if (level <= 0) return 0;
  int32_t count = get_config_int(10, 99);
  if (count > kStepCountLimit) {
    GetLogStream() << "data\\itemPrice(-1): warning: step count " << count << " cut to " << kStepCountLimit
                   << LOG::log_endl;
    count = kStepCountLimit;
  }
  int32_t price = get_config_int(11, 999999);
  if (level >= count) return price;
  const double ratio = get_config_real(12, 1.0);
  const int32_t addend = get_config_int(13, 100);
  for (int32_t step = count - 1; step >= level; --step)
    price = times_ten(truncate_to_int32((ratio * price + addend) / 10.0));
  return price;
}

int32_t item_point_price(const info::unitinf_t* info) {
  if (info == nullptr) return 0;
  // An arithmetic shift on every compiler: the sign is spread by hand.
  const uint32_t word = static_cast<uint32_t>(info->price_word);
  const uint32_t high = word >> 21;
  return static_cast<int32_t>((word & 0x80000000u) != 0 ? (high | 0xFFFFF800u) : high);
}

int32_t item_value(const info::unitinf_t* info, const item_t* item) {
  if (info == nullptr) return 0;
  const int32_t type = info->kind;
  if (type < 6 || type > 11) return 0;
  if (is_equipment_type(type)) {
    int32_t value = times_ten(price_word(*info));
    if (item != nullptr && value > 0 && (type == 7 || type == 8)) {
      // The sum is cut to a multiple of ten: 500 plus a step price of 999999 gives 1000490. A
      // negative level adds 0.
      if (item->is_equipment() && item->level != 0)
        value = times_ten((static_cast<int64_t>(value) + step_price(item->level)) / 10);
      const int k = ability_count_with_mark(*item);
      if (k > 0) value = truncate_to_int32(std::pow(get_config_real(16, 1.0), k) * value);
    }
    return value;
  }
  if (info->value_switch == 7) {
    // The level counts the expansions held without a gap, so as an index it points to the next
    // one; with no record there the value is 0.
    const int32_t level = expansion_level();
    if (level < 0) return 0;
    return fld_table<info::expansioninf_t>().records()[static_cast<size_t>(level)].value;
  }
  return times_ten(price_word(*info));
}

// A null info has a value of 0 and returns before info is read. A positive value costs at least 1,
// however small the factor.
int32_t item_shop_price(const info::unitinf_t* info, const item_t* item) {
  const int32_t value = item_value(info, item);
  if (value <= 0) return 0;
  const int32_t type = info->kind;
  const double factor = get_config_real(type == 7 || type == 8 ? 14 : 15, 1.0);
  const int32_t price = truncate_to_int32(factor * value);
  return price < 1 ? 1 : price;
}

// Counts set bits from bit 12 up to the first gap: 0x3000 gives 2, but 0x5000 gives 1.
int32_t expansion_level() {
  const auto flags = static_cast<uint32_t>(get_signed(17));
  int32_t level = 0;
  while (level < 19 && (flags & (1u << (12 + level)))) ++level;
  return fld_table<info::expansioninf_t>().records().size() > static_cast<size_t>(level) ? level : -1;
}

std::pair<uint32_t, bool> apply_storage_expansion(uint32_t flags) {
  return apply_storage_expansion_with(get_storage_settings(), flags);
}

// Unlike expansion_level, counts set bits past a gap: base 50, increment 10 and flags 0x5000 give
// 70, held to the maximum. A smaller result leaves the list's limit as it is, and the counted bits
// are returned even when the maximum cuts the capacity.
std::pair<uint32_t, bool> apply_storage_expansion_with(const storage_settings_t& settings, uint32_t flags) {
  if (!settings.valid) return {0, false};
  int64_t capacity = settings.base;
  uint32_t accepted = 0;
  for (int bit = 12; bit <= 30; ++bit) {
    if (!(flags & (1u << bit))) continue;
    capacity += settings.increment;
    accepted |= 1u << bit;
  }
  int64_t target = settings.maximum < 0 ? 0 : settings.maximum;
  if (capacity < target) target = capacity < 0 ? 0 : capacity;
  item_list_t& list = storage();
  list.modify();
  if (static_cast<uint32_t>(target) > static_cast<uint32_t>(list.limit())) list.set_limit(static_cast<int32_t>(target));
  return {accepted, true};
}

const info::difficultyinf_t& current_difficulty() {
  difficulty_cache_t& cache = difficulty_cache();
  const int32_t key = GetScriptVar("Difficulty");
  // An unknown key is cached with the default record, so its failed lookup is not repeated on each
  // call.
  if (key != cache.key) {
    const info::difficultyinf_t* record = info::find_difficultyinf(key);
    cache.key = key;
    cache.record = record != nullptr ? record : &info::default_difficultyinf();
  }
  return *cache.record;
}

void reset_difficulty_cache() { difficulty_cache() = difficulty_cache_t(); }

int32_t pick_configured_entry(Xorshift::xorshift_t<64>& generator, bool second_set) {
  const int32_t first = second_set ? 145 : 127;
  const int32_t last = second_set ? 151 : 141;
  std::vector<weighted_entry_t<int32_t>> candidates;
  double total = 0.0;
  // Entries come in pairs, the weight at an odd id and its value one above, as 127 and 128. A
  // value of 0 leaves the pair out.
  for (int32_t id = first; id <= last; id += 2) {
    const int32_t value = get_config_int(id + 1, 0);
    if (value == 0) continue;
    const double weight = get_config_real(id, 0.0);
    candidates.push_back({weight, value});
    total += weight;
  }
  if (candidates.empty()) return 0;
  const int32_t* picked = pick_weighted(generator, std::span<const weighted_entry_t<int32_t>>(candidates), total);
  return picked != nullptr ? *picked : 0;
}

// Kinds 0 and 1 give at least 1; for kind 1 a step price of 600 and a factor of 0.004 make 2.4,
// which gives 3.
int32_t count_rule_t::evaluate(int32_t level) const {
  if (kind == 0) return fixed_count < 1 ? 1 : fixed_count;
  if (kind == 1) {
    const int32_t count = truncate_to_int32(std::ceil(static_cast<float>(step_price(level)) * factor));
    return count < 1 ? 1 : count;
  }
  return 0;
}

}  // namespace velkor::data

namespace velkor {

// A positive condition demands that value, a negative one forbids it and 0 accepts anything, so -5
// fails only on 5. Negating in 64 bits keeps the lowest int32_t from overflowing.
bool test_signed_conditions3(const int32_t values[3], const int32_t conditions[3]) {
  for (int i = 0; i < 3; ++i) {
    const int32_t condition = conditions[i];
    if (condition > 0 && values[i] != condition) return false;
    if (condition < 0 && values[i] == -static_cast<int64_t>(condition)) return false;
  }
  return true;
}

}  // namespace velkor
