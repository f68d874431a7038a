#pragma once
// Weighted lotteries with their own generators: filled, prepared once, then drawn many times.
// The draw range ends one weight unit below the total, so the heaviest entry (moved last by
// prepare) loses one unit of chance; saved battles rely on that bias.
#include <cstdint>
#include <vector>

#include "battle/core/battle_seeds.h"
#include "battle/core/game_ids.h"
#include "vlib/random/xorshift.h"

namespace velkor::battle {

template <class Value>
class distributer_t;

template <>
class distributer_t<void> {
 public:
  struct entry_t {
    double weight;
    std::int32_t value;
  };

  virtual void set_total(double total);
  // Shuffles (three or more entries), moves the heaviest entry last and sets the range.
  void prepare();
  // One weighted draw; `fallback` when no entry is reached.
  std::int32_t pick(std::int32_t fallback = 0);

  Xorshift::xorshift_t<64> rng;
  double low = 0.0;
  double high = 1.0;
  std::vector<entry_t> entries;
};

template <class Value>
class hitcheck_distributer_t;

template <>
class hitcheck_distributer_t<void> : public distributer_t<void> {
 public:
  void set_total(double total) override;

  Xorshift::xorshift_t<64> hit_rng;
  double hit_chance = 0.5;
};

template <>
class hitcheck_distributer_t<gameid::RACE_ID> : public hitcheck_distributer_t<void> {
 public:
  // Both generators start in the same state: seed word 1 rotated left by 1, nothing discarded.
  explicit hitcheck_distributer_t(const seed_block_t& seeds);
};

}  // namespace velkor::battle
