#pragma once
// The player's status record as the game data keeps it and saves it (section "status").
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace velkor::info {
struct passiveinf_t;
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

// The passive table: a hash multimap from passive kind; it starts empty with 8 buckets and a
// maximum load factor of 1.
template <class Key, class Value>
class unordered_multimap_ex : public std::unordered_multimap<Key, Value, fnv1a_key_hash> {
 public:
  unordered_multimap_ex() : std::unordered_multimap<Key, Value, fnv1a_key_hash>(8) {
    this->max_load_factor(1.0f);
  }
};

using passive_table_t = unordered_multimap_ex<info::passive, std::pair<passive_t, uint32_t>>;

// A companion's stored status; the game data model owns its definition.
struct valet_status_t;

struct player_status_t {
  double hp;      // readers clamp it below at 0
  int32_t mp;     // read clamped into [0, maximum MP]: the initial value reads as full
  int32_t tp;     // read clamped into [0, maximum TP]
  float dp;
  passive_table_t passives;
  std::map<int32_t, std::shared_ptr<valet_status_t>> valets;  // by companion race
  int32_t vision;       // 0: not worked out yet
  int32_t kind16_mask;  // -1: not worked out yet
  int32_t kind58_id;    // 0: not worked out yet

  player_status_t();
};

}  // namespace velkor::data
