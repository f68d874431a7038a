/*
 * Turns a list of weights into random picks: prepare orders the entries and sets the range, then
 * pick draws a number and subtracts weights until one exceeds what is left.
 */
#include "battle/core/distributer.h"

#include <algorithm>
#include <utility>

#include "vlib/random/random_draws.h"

namespace velkor::battle {

void distributer_t<void>::set_total(double total) {
  // A total of 0 or less keeps the previous range.
  if (total > 0.0) {
    low = 0.0;
    high = total - 1.0;
  }
}

void distributer_t<void>::prepare() {
  const std::size_t count = entries.size();
  if (count >= 3) {
    for (std::size_t i = 1; i < count; ++i) {
      const auto j = static_cast<std::size_t>(draw_uniform_int_from(rng, 0, static_cast<std::int32_t>(i)));
      std::swap(entries[i], entries[j]);
    }
  }
  if (count >= 2) {
    std::size_t heaviest = 0;
    for (std::size_t i = 1; i < count; ++i)
      if (entries[i].weight >= entries[heaviest].weight) heaviest = i;
    std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(heaviest) + 1, entries.end());
  }
  double sum = 0.0;
  for (const entry_t& entry : entries) sum += entry.weight;
  set_total(sum);
}

std::int32_t distributer_t<void>::pick(std::int32_t fallback) {
  double r = low + rng.canonical_real() * (high - low);
  for (const entry_t& entry : entries) {
    if (entry.weight > r) return entry.value;
    r -= entry.weight;
  }
  return fallback;
}

void hitcheck_distributer_t<void>::set_total(double total) {
  distributer_t<void>::set_total(total);
  hit_chance = total > 0.0 ? 0.1 : 0.0;
}

hitcheck_distributer_t<gameid::RACE_ID>::hitcheck_distributer_t(const seed_block_t& seeds) {
  seed_xorshift64(rng, seeds, 1, 0);
  seed_xorshift64(hit_rng, seeds, 1, 0);
}

}  // namespace velkor::battle
