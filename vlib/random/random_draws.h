#pragma once
// Draws that game logic builds on the xorshift generators: uniform integers over any 32-bit
// source, weighted picks and the streak-balanced roll. Written out so that saved generator
// states replay the same decisions.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "vlib/random/xorshift.h"

namespace velkor {

// lo + r % n for the first output r with r / n < M / n or M % n == n - 1 (n = hi - lo + 1,
// M = max_output). A full range takes one output. Source: any object with next().
template <class Source>
std::int32_t draw_uniform_int_from(Source& source, std::int32_t lo, std::int32_t hi,
                                   std::uint32_t max_output = 0xFFFFFFFFu) {
  const auto base = static_cast<std::uint32_t>(lo);
  const std::uint32_t n = static_cast<std::uint32_t>(hi) - base + 1u;
  if (n == 0) return static_cast<std::int32_t>(base + static_cast<std::uint32_t>(source.next()));
  if (n == 1) return lo;
  std::uint32_t r;
  do {
    r = static_cast<std::uint32_t>(source.next());
  } while (!(r / n < max_output / n || max_output % n == n - 1));
  return static_cast<std::int32_t>(base + r % n);
}

// Forward Fisher-Yates: every position from the second to the last swaps with a position drawn
// uniformly (above) from 0 to it.
template <class Source, class Iterator>
void shuffle_forward(Iterator first, Iterator last, Source& source) {
  const std::iter_difference_t<Iterator> count = last - first;
  for (std::iter_difference_t<Iterator> i = 1; i < count; ++i) {
    const auto j = draw_uniform_int_from(source, 0, static_cast<std::int32_t>(i));
    std::iter_swap(first + i, first + j);
  }
}

}  // namespace velkor

namespace velkor::data {

template <class Value>
struct weighted_entry_t {
  double weight;
  Value value;
};

// Draws u, walks the entries subtracting weights until u * total <= weight; the last entry when
// rounding leaves none. Null for an empty list. Generator: the 64-bit xorshift generator, or
// anything else with canonical_real().
template <class Generator, class Value>
const Value* pick_weighted(Generator& generator, std::span<const weighted_entry_t<Value>> entries,
                           double total) {
  if (entries.empty()) return nullptr;
  double d = generator.canonical_real() * total;
  for (const weighted_entry_t<Value>& entry : entries) {
    if (d <= entry.weight) return &entry.value;
    d -= entry.weight;
  }
  return &entries.back().value;
}

template <class Generator, class Value>
const Value* pick_weighted_sum(Generator& generator, std::span<const weighted_entry_t<Value>> entries) {
  double total = 0.0;
  for (const weighted_entry_t<Value>& entry : entries) total += entry.weight;
  return pick_weighted(generator, entries, total);
}

struct streak_state_t {
  bool last = false;     // outcome of the previous roll
  std::int32_t streak = 0;  // rolls in a row that gave it
};

struct streak_roll_t {
  Xorshift::xorshift_t<64> generator;
  streak_state_t state;
};

// A roll with probability p that keeps rare and common outcomes from clumping: once the streak
// reaches the band's rank an outcome may be forced without drawing.
bool roll_with_streak(streak_state_t& state, double p, Xorshift::xorshift_t<64>& generator);

}  // namespace velkor::data
