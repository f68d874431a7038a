#pragma once
// The passive table: standing effects of one holder (a race, the player, a unit, an item) as a
// hash multimap from passive kind to the records they come from, each with a count.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "vlib/records/fld_table_records.h"

namespace velkor::info {
enum class passive : int32_t {};  // a passive kind
}  // namespace velkor::info

namespace velkor::data {

// An entry of a passive table: where the passive came from and its record.
struct passive_t {
  int32_t owner_id = 0;
  int32_t selector = 0;
  const info::passiveinf_t* record = nullptr;
};

// 32-bit FNV-1a over the key's four bytes, lowest byte first.
struct fnv1a_key_hash {
  template <class Key>
  size_t operator()(Key key) const noexcept {
    static_assert(sizeof(Key) == 4);
    uint32_t value = static_cast<uint32_t>(key);
    uint32_t hash = 0x811c9dc5u;
    for (int byte = 0; byte < 4; ++byte) {
      hash = (hash ^ (value & 0xFF)) * 0x01000193u;
      value >>= 8;
    }
    return hash;
  }
};

// A hash multimap that starts with 8 buckets and a maximum load factor of 1. Entries of one
// key must keep their insertion order, so insert through `append`: a plain insert may put a
// new entry in front of its equals.
template <class Key, class Value>
class unordered_multimap_ex : public std::unordered_multimap<Key, Value, fnv1a_key_hash> {
  using base_t = std::unordered_multimap<Key, Value, fnv1a_key_hash>;

 public:
  unordered_multimap_ex() : base_t(8) { this->max_load_factor(1.0f); }

  typename base_t::iterator append(const Key& key, Value value) {
    auto [first, last] = this->equal_range(key);
    if (first == last) return this->emplace(key, std::move(value));
    auto hint = first;
    for (auto at = first; at != last; ++at) hint = at;
    // Given an equal element as the hint, the insertion goes right after it.
    return this->emplace_hint(hint, key, std::move(value));
  }
};

using passive_table_t = unordered_multimap_ex<info::passive, std::pair<passive_t, uint32_t>>;
// Counts of the entries of one kind by record.
using passive_counts_t = std::map<const info::passiveinf_t*, int32_t>;
using passive_predicate_t = std::function<bool(const info::passiveinf_t&)>;

inline info::passive passive_kind(int32_t kind) { return static_cast<info::passive>(kind); }

// Kinds whose value id names another id rather than a status index.
bool passive_kind_names_id(int32_t kind);

// Every record of the passive information table owned by id, in table order, with the count;
// nothing when the count is 0.
void insert_passives_of(int32_t id, passive_table_t& table, uint32_t count);

passive_counts_t sum_passive_counts(int32_t kind, const passive_table_t& table);
bool table_has_kind(int32_t kind, const passive_table_t& table);
bool has_passive_value(int32_t kind, int32_t value, const passive_table_t& table);
// Offers each entry's record once per count, in entry order; true at the first true answer.
// An empty predicate throws std::bad_function_call once an entry is offered.
bool any_entry(int32_t kind, const passive_table_t& table, const passive_predicate_t& predicate);

}  // namespace velkor::data
