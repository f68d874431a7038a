/*
 * Reads each setting at its first request and returns the kept value from then on, even if the
 * configuration changes later.
 */
#include "battle/logic/context/kept_settings.h"

#include "battle_records/bt_config.h"

namespace velkor::battle::logic {

kept_settings_t& kept_settings() {
  static kept_settings_t settings;
  return settings;
}

double dp_drain_per_turn() {
  std::optional<double>& kept = kept_settings().dp_drain;
  if (!kept) kept = static_cast<double>(get_config_float(70, 1.0f));
  return *kept;
}

double experience_share(std::int32_t id) {
  // Also guards the array: ids 21 to 24 map to slots 0 to 3, so 23 uses shares[2].
  if (id < 21 || id > 24) return 0.5;
  std::optional<double>& kept = kept_settings().shares[id - 21];
  if (!kept) kept = get_config_real(id, 0.5);
  return *kept;
}

std::int32_t boss_reward_rolls() {
  std::optional<std::int32_t>& kept = kept_settings().reward_rolls;
  if (!kept) kept = get_config_int(195, 1);
  return *kept;
}

}  // namespace velkor::battle::logic
