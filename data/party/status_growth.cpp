/*
 * Grows four statistics from base values to a level and, on request, scales the first one.
 * base_status_at_level finds the growth record and hands over to scaled_status, which chooses the
 * level to grow to and lets status_at_level do the sum. Without a growth record the base values
 * stay ungrown, though the scaling can still apply.
 */
#include "data/party/status_growth.h"

#include <algorithm>

#include "battle_records/bt_config.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::data {
namespace {

constexpr int64_t kLevelLimit = 32767;

}  // namespace

status_values_t status_at_level(const status_values_t& base, const info::growinf_t& grow, int32_t level) {
  status_values_t status = base;
  const int64_t last = std::min<int64_t>(level, kLevelLimit);
  for (int64_t at = 2; at <= last; ++at) {
    // The rate works on the untouched base, not on the running sum, so it does not compound: base
    // 100, rate 0.1 and increment 1 give 112 at level 2 and 125 at level 3.
    for (int i = 0; i < 4; ++i) status[i] = status[i] + base[i] * grow.rate[i] + grow.increment[i] * static_cast<double>(at);
  }
  return status;
}

status_values_t scaled_status(int32_t level, bool shifted, bool scaled, bool unshift_scale,
                              const status_values_t& base, const info::growinf_t* grow) {
  if (!shifted && !scaled) return grow != nullptr ? status_at_level(base, *grow, level) : base;
  const int32_t shift = ::get_config_int(118, 0);
  status_values_t result = base;
  if (grow != nullptr) {
    const int64_t by = shifted || (scaled && !unshift_scale) ? shift : 0;
    const int64_t grown = std::clamp<int64_t>(int64_t{level} + by, INT32_MIN, INT32_MAX);
    result = status_at_level(base, *grow, static_cast<int32_t>(grown));
  }
  int64_t scale_level = level;
  // Level 50 with a shift of 10 scales as level 40: a factor of 1.4 when configuration 120 is 1.0.
  if (scaled && unshift_scale) scale_level -= shift;
  result[0] *= 1.0 + ::get_config_real(120, 1.0) * static_cast<double>(scale_level) / 100.0;
  return result;
}

status_values_t base_status_at_level(const info::unitinf_t& unit, int32_t level, bool shifted, bool scaled,
                                     bool unshift_scale) {
  const status_values_t base = {unit.base[0], unit.base[1], unit.base[2], unit.base[3]};
  return scaled_status(level, shifted, scaled, unshift_scale, base, info::find_growinf(unit.growth_id));
}

}  // namespace velkor::data
