#pragma once
// The rolls of the battle rules: each draws from the dungeon-state stream named by its use and
// marks the record changed, so that the state is saved again.
#include <cstdint>
#include <utility>
#include <vector>

#include "data/sections/dungeon_values.h"

namespace velkor::battle::logic {

using data::rule_stream_t;

// The stream a roll against a target draws from: by its byte B.
rule_stream_t target_stream(std::uint8_t byte_b);

// The stream's next 32-bit output, as it is.
std::uint32_t draw_word(rule_stream_t stream);
// A draw below n; n below 2 gives 0 without drawing.
std::int32_t draw_below(rule_stream_t stream, std::int32_t n);
// a to b, both included.
std::int32_t draw_between(rule_stream_t stream, std::int32_t a, std::int32_t b);
double draw_real(rule_stream_t stream);
// True when p >= 1, false when p <= 0; else one real drawn below p.
bool roll_chance(rule_stream_t stream, double p);

// Swaps each position from the second on with a position drawn below it plus one.
template <class T>
void shuffle_from(rule_stream_t stream, std::vector<T>& values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    const auto j = static_cast<std::size_t>(draw_below(stream, static_cast<std::int32_t>(i + 1)));
    std::swap(values[i], values[j]);
  }
}

}  // namespace velkor::battle::logic
