/*
 * Reads, prices and changes a companion's four youkon values and the player's single one. Prices
 * and changes pass through the same youkon_limit and clamp_to_limit, so a price covers just the
 * points that a change would store. Nothing here takes money: the cost functions only report an
 * amount.
 */
#include "data/party/youkon.h"

#include <algorithm>
#include <climits>

#include "battle_records/bt_config.h"
#include "data/sections/game_variables.h"
#include "data/party/valet_records.h"

namespace velkor::data {
namespace {

constexpr int32_t kPlayerYoukon = 4;

int32_t clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int64_t shared_total() { return ::get_config_int(186, 50); }

int64_t shared_sum(const valet_record_t& record) {
  return int64_t{record.youkon[1]} + record.youkon[2] + record.youkon[3];
}

// Index 4 the shared total; 0 to 3 the room the others leave to that value.
int64_t youkon_limit(const valet_record_t& record, int32_t index) {
  if (index == kYoukonSum) return shared_total();
  // For index 1 to 3 the sum already holds the value itself, so it is added back: a total of 50
  // with values 10, 20 and 5 leaves 50 - 35 + 10 = 25 for the first.
  return shared_total() - shared_sum(record) + record.youkon[index];
}

int64_t clamp_to_limit(int64_t value, int64_t limit) { return value > limit ? limit : std::max<int64_t>(value, 0); }

bool stored_index(int32_t index) { return index >= 0 && index <= 3; }

}  // namespace

int32_t valet_record_t::youkon_price(int32_t index, int32_t value) const {
  if (!stored_index(index)) return 0;
  // The request is clamped before it is priced: stored 10, limit 25 and value 40 at 100 a point
  // cost 15 x 100 = 1500.
  const int64_t difference = clamp_to_limit(value, youkon_limit(*this, index)) - youkon[index];
  if (difference <= 0) return 0;
  return clamp32(std::max<int64_t>(0, difference * ::get_config_int(187, 0)));
}

int32_t get_valet_youkon(int32_t race, int32_t index) {
  const valet_record_t* record = peek_valet(race);
  if (record == nullptr) return 0;
  if (index == kYoukonSum) return clamp32(shared_sum(*record));
  return stored_index(index) ? record->youkon[index] : 0;
}

const int32_t* get_valet_youkons(int32_t race) {
  // Static, so the pointer handed out stays valid after the call.
  static const int32_t none[4] = {0, 0, 0, 0};
  const valet_record_t* record = peek_valet(race);
  return record != nullptr ? record->youkon : none;
}

int32_t get_valet_youkon_limit(int32_t race, int32_t index) {
  const valet_record_t* record = peek_valet(race);
  if (record == nullptr || !(stored_index(index) || index == kYoukonSum)) return 0;
  return clamp32(youkon_limit(*record, index));
}

int32_t add_valet_youkon(int32_t race, int32_t index, int32_t amount) {
  // Leaves before find_valet, which would mark the section changed for nothing.
  if (amount == 0) return 0;
  valet_record_t* record = find_valet(race);
  if (record == nullptr || !stored_index(index)) return 0;
  const int32_t old = record->youkon[index];
  const int32_t updated = clamp32(clamp_to_limit(int64_t{old} + amount, youkon_limit(*record, index)));
  record->youkon[index] = updated;
  // Can be less than amount: 10 plus 40 under a limit of 25 stores 25 and returns 15.
  return clamp32(int64_t{updated} - old);
}

int32_t set_valet_youkon(int32_t race, int32_t index, int32_t value) {
  if (race == 0) return 0;
  valet_record_t* record = find_valet(race);
  if (record == nullptr || !stored_index(index)) return 0;
  const int32_t old = record->youkon[index];
  record->youkon[index] = clamp32(clamp_to_limit(value, youkon_limit(*record, index)));
  return clamp32(int64_t{record->youkon[index]} - old);
}

int32_t compute_youkon_cost(int32_t race, int32_t index, int32_t value) {
  if (race == 0) return 0;
  const valet_record_t* record = peek_valet(race);
  return record != nullptr ? record->youkon_price(index, value) : 0;
}

int32_t compute_add_youkon_cost(int32_t race, int32_t index, int32_t amount) {
  if (race == 0 || amount == 0) return 0;
  const valet_record_t* record = peek_valet(race);
  if (record == nullptr || !stored_index(index)) return 0;
  // The 64-bit sum is saturated before pricing, so a huge amount cannot wrap round into a lowering
  // that costs 0.
  return record->youkon_price(index, clamp32(int64_t{record->youkon[index]} + amount));
}

int32_t get_player_youkon_limit() { return std::max(::get_config_int(185, 999), 0); }

int32_t set_player_youkon(int32_t value) {
  const int32_t limit = get_player_youkon_limit();
  // The limit is at least 0, so the stored value lies between 0 and the limit. A lowering returns
  // a negative change.
  const int32_t updated = value > limit ? limit : std::max(value, 0);
  const int32_t old = get_signed(kPlayerYoukon);
  set_ivalue(kPlayerYoukon, updated);
  return clamp32(int64_t{updated} - old);
}

}  // namespace velkor::data
