#pragma once
// Item values and shop prices, the price of a plus-level step, storage expansion, the current
// difficulty record, a weighted pick among configured values and count rules.
#include <cstdint>
#include <utility>

#include "data/items/item_record.h"
#include "data/items/storage_settings.h"

namespace velkor::data {

// The price of the plus-level step that reaches the level.
int32_t step_price(int32_t level);
int32_t item_value(const info::unitinf_t* info, const item_t* item);
int32_t item_shop_price(const info::unitinf_t* info, const item_t* item);
// The points a point shop asks: the price word's bits above the money price (shifted right by 21,
// the sign kept); 0 without a record.
int32_t item_point_price(const info::unitinf_t* info);
// The number of consecutive expansion flags from bit 12 of integer variable 17, or -1 when the
// expansion table has no entry for it.
int32_t expansion_level();
// Raises the storage capacity for the flags; (accepted flags, false) when the settings are not
// valid.
std::pair<uint32_t, bool> apply_storage_expansion(uint32_t flags);
std::pair<uint32_t, bool> apply_storage_expansion_with(const storage_settings_t& settings, uint32_t flags);
// The difficulty record of the script variable "Difficulty", looked up again only when it changed.
const info::difficultyinf_t& current_difficulty();
void reset_difficulty_cache();
// A weighted pick among the configured (weight, value) pairs of the first or second set.
int32_t pick_configured_entry(Xorshift::xorshift_t<64>& generator, bool second_set);

struct count_rule_t {
  int32_t kind = 0;
  int32_t fixed_count = 0;
  float factor = 0.0f;

  int32_t evaluate(int32_t level) const;
};

}  // namespace velkor::data

namespace velkor {

// Per position: condition 0 accepts anything, c > 0 wants the value c, -c any value but c.
bool test_signed_conditions3(const int32_t values[3], const int32_t conditions[3]);

}  // namespace velkor
