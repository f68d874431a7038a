#pragma once
// A weighted list of ids for a random draw: the pairs kept and the total of their weights.
#include <cstdint>
#include <span>
#include <vector>

#include "vlib/random/random_draws.h"

namespace velkor::battle {

struct weighted_ids_t {
  std::vector<data::weighted_entry_t<std::int32_t>> entries;
  double total = 0.0;

  void add(double weight, std::int32_t id) {
    entries.push_back({weight, id});
    total += weight;
  }
  std::span<const data::weighted_entry_t<std::int32_t>> span() const { return entries; }
};

// The sum of the weights in [first, last), added in order.
template <class Iterator>
double sum_weights(Iterator first, Iterator last) {
  double sum = 0.0;
  for (; first != last; ++first) sum += first->weight;
  return sum;
}

}  // namespace velkor::battle
