#pragma once
// Battle settings the rules read once and keep: the devil points drained per turn (70), the
// experience shares (21 to 24) and the companion reward rolls of a boss (195).
#include <cstdint>
#include <optional>

namespace velkor::battle::logic {

struct kept_settings_t {
  std::optional<double> dp_drain;
  std::optional<double> shares[4];
  std::optional<std::int32_t> reward_rolls;
};

// Emptied, the next reads take the settings again (tests that write the settings do so).
kept_settings_t& kept_settings();

double dp_drain_per_turn();
// Settings 21 to 24.
double experience_share(std::int32_t id);
std::int32_t boss_reward_rolls();

}  // namespace velkor::battle::logic
