/*
 * Sells levels of peak to a companion. The price table is built from configuration on first use
 * and kept until clear_buildup_cost_table empties it; buildup_costs adds its entries up, and
 * build_up_valet looks up the total for the wanted steps. The level change runs inside a
 * best_exp_scope_t, which swaps the best experience in, records what was reached and then puts the
 * former experience back. Integer variable 3 is the money throughout.
 */
#include "data/party/valet_buildup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle_records/bt_config.h"
#include "data/sections/game_variables.h"
#include "data/party/valet_records.h"
#include "vlib/log.h"

namespace velkor::data {
namespace {

constexpr int32_t kBuildupMoney = 3;
constexpr int32_t kStepLimit = 32767;

std::vector<int32_t>& cost_table() {
  static std::vector<int32_t> table;
  return table;
}

// Casting a double outside the int32 range is undefined in C++, so such prices saturate and NaN
// becomes 0.
int32_t truncated_to_int32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return INT32_MAX;
  if (value <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

const std::vector<int32_t>& buildup_cost_table() {
  std::vector<int32_t>& table = cost_table();
  if (!table.empty()) return table;
  int32_t count = ::get_config_int(10, 99);
  if (count > kStepLimit) {
    LogPrintf("build-up step count %d cut to %d", count, kStepLimit);
    count = kStepLimit;
  }
  const int32_t top = ::get_config_int(11, 999999);
  const double ratio = ::get_config_real(12, 1.0);
  const int32_t addend = ::get_config_int(13, 100);
  table.push_back(top);
  for (int32_t step = 1; step < count; ++step) {
    // Prices are made from the top step down, hence the reverse at the end. Truncating between the
    // division and the multiplication by 10 leaves whole tens: 995 with ratio 0.5 and addend 100
    // gives 59.75, then 59, then 590.
    const int32_t price = truncated_to_int32((table.back() * ratio + addend) / 10.0);
    table.push_back(static_cast<int32_t>(std::clamp<int64_t>(int64_t{price} * 10, INT32_MIN, INT32_MAX)));
  }
  table.push_back(0);
  std::reverse(table.begin(), table.end());
  return table;
}

// The swap also releases the memory. References to single entries of the table do not survive it.
void clear_buildup_cost_table() { std::vector<int32_t>().swap(cost_table()); }

std::vector<int32_t> buildup_costs(int32_t from, int32_t to, bool affordable_only) {
  const std::vector<int32_t>& table = buildup_cost_table();
  std::vector<int32_t> costs;
  if (table.empty()) return costs;
  from = std::max(from, 0);
  const int32_t last = static_cast<int32_t>(table.size()) - 1;
  if (to > last)
    to = last;
  else if (to < from)
    return costs;
  if (from >= to || from >= last) return costs;
  const int64_t money = get_signed(kBuildupMoney);
  costs.push_back(0);
  int64_t total = 0;
  for (int32_t rank = from + 1; rank <= to; ++rank) {
    // Step prices of 100, 200 and 300 give the list 0, 100, 300, 600; with affordable_only and
    // money of 350 it ends after 300.
    total += table[rank];
    const int32_t element = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    if (affordable_only && element > money) break;
    costs.push_back(element);
  }
  return costs;
}

std::vector<int32_t> get_buildup_cost(int32_t race, bool affordable_only) {
  const valet_record_t* record = peek_valet(race);
  if (record == nullptr) return {};
  return buildup_costs(record->peak_level(), get_valet_level_limit(), affordable_only);
}

best_exp_scope_t::best_exp_scope_t(int32_t race, bool keep) : race_(race), keep_(keep) {
  valet_record_t* record = find_valet(race);
  if (record == nullptr) return;
  saved_experience_ = record->level.experience;
  info::level_result_t ignored;
  record->level.set_experience(ignored, get_valet_best_exp(race), info::kUnitLevelCap);
}

best_exp_scope_t::~best_exp_scope_t() {
  valet_record_t* record = find_valet(race_);
  if (record == nullptr) return;
  // Must come before the restore below, which overwrites the experience reached inside the scope.
  if (keep_) record->raise_best_exp();
  info::level_result_t ignored;
  record->level.set_experience(ignored, saved_experience_, info::kUnitLevelCap);
}

buildup_result_t build_up_valet(int32_t race, int32_t steps) {
  if (race == 0 || steps < 1) return {};
  valet_record_t* record = find_valet(race);
  if (record == nullptr) return {};
  const std::vector<int32_t> prices = get_buildup_cost(race, false);
  const int32_t money = get_signed(kBuildupMoney);
  // prices[0] stands for no step, so steps must stay below the size; an empty list refuses every
  // purchase.
  if (static_cast<std::size_t>(steps) >= prices.size() || prices[steps] > money) return {};
  const int32_t price = prices[steps];

  best_exp_scope_t scope(race, true);
  const int32_t start_level = record->level.level;
  const int32_t start_best = record->level.highest;
  const int32_t limit = get_valet_level_limit();
  // Experience beyond the start level's threshold is carried to the target: threshold 1000 and
  // experience 1200 leave 200 to add back. Should that lift the level past the target, it is set
  // back, so no unpaid step is gained.
  const int64_t over = std::max<int64_t>(0, int64_t{record->level.experience} - info::experience_for_level(start_level));
  const int32_t target = static_cast<int32_t>(std::min<int64_t>(int64_t{start_level} + steps, INT32_MAX));
  (void)record->set_level(target, 0);
  if (over > 0) {
    (void)record->add_exp(static_cast<int32_t>(std::min<int64_t>(over, INT32_MAX)));
    if (record->level.level > target) (void)record->set_level(target, 0);
  }
  const int32_t reached = record->level.level;
  if (start_level < limit && limit <= reached) record->clamp_exp(1);
  set_ivalue(kBuildupMoney, money - price);
  // 2 means a new highest level, 1 a rise that stays within the old highest, -1 a drop. The result
  // is built before the destructor of scope runs, so it reports the raised state.
  int32_t kind = 0;
  if (reached > start_level)
    kind = reached > start_best ? 2 : 1;
  else if (reached < start_level)
    kind = -1;
  return {{kind, start_best, record->level.highest}, true};
}

}  // namespace velkor::data
