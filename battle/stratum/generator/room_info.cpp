/*
 * Looks up floor parameter records by key and draws integers from an engine the caller passes in.
 * The lookups are binary searches, so the table's records must be sorted by key. The engine
 * advances only when there is a real choice to make, which keeps a seeded sequence reproducible.
 */
#include "battle/stratum/generator/room_info.h"

#include <algorithm>

#include "vlib/records/fld_table_list.h"
#include "vlib/random/random_draws.h"

namespace velkor::stratum {

const roominf_t* find_roominf(std::uint32_t key, Xorshift::xorshift128_t& engine) {
  const std::span<roominf_t> records = fld_table<roominf_t>().records();
  auto key_below = [](const roominf_t& record, std::uint32_t k) { return record.key < k; };
  roominf_t* const begin = records.data();
  roominf_t* const end = begin + records.size();
  // Splits the table at the first key of 1000 or more, so neither kind of lookup can return a
  // record of the other.
  roominf_t* const split = std::lower_bound(begin, end, 1000u, key_below);
  if (key >= 1000) {
    roominf_t* found = std::lower_bound(split, end, key, key_below);
    return found != end && found->key == key ? found : nullptr;
  }
  if (split == begin) return nullptr;
  roominf_t* const first = std::lower_bound(begin, split, key, key_below);
  if (first == split) return split - 1;
  if (first->key != key) return first;
  roominf_t* last = first;
  while (last != split && last->key == key) ++last;
  const auto count = static_cast<std::int32_t>(last - first);
  if (count == 1) return first;
  return first + draw_uniform_int_from(engine, 0, count - 1);
}

std::int32_t draw_between(std::int32_t a, std::int32_t b, Xorshift::xorshift128_t& engine) {
  if (a == b) return a;
  const std::int32_t lo = std::min(a, b);
  const std::int32_t hi = std::max(a, b);
  // Bounds 3 and 7 give a span of 3, so the offset is drawn from 0 to 3 and the result is 3 to 6.
  const auto span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) - 1u;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(lo) +
                                   static_cast<std::uint32_t>(draw_uniform_int_from(engine, 0, static_cast<std::int32_t>(span))));
}

}  // namespace velkor::stratum
