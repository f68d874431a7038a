/*
 * Resolves a difficulty key to a record and reads from such a record the levels to add on a floor.
 * The key search needs the table sorted by ascending key, since it takes a lower bound and then
 * picks a neighbour by the key's sign.
 */
#include "battle_records/difficulty_records.h"

#include <cstring>

#include "battle_records/floor_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::info {

const difficultyinf_t& default_difficultyinf() {
  // Built once on first use, so references to it stay valid while the program runs.
  static const difficultyinf_t record = [] {
    difficultyinf_t built;
    std::memset(&built, 0, sizeof built);
    const float one = 1.0f;
    auto* bytes = reinterpret_cast<unsigned char*>(&built);
    for (size_t offset : {12u, 16u, 20u, 24u, 188u}) std::memcpy(bytes + offset, &one, sizeof one);
    return built;
  }();
  return record;
}

const difficultyinf_t* find_difficultyinf(int32_t key) {
  std::span<difficultyinf_t> records = fld_table<difficultyinf_t>().records();
  if (key == 0) {
    const difficultyinf_t* found = find_by_key<difficultyinf_t>(key);
    return found != nullptr ? found : &default_difficultyinf();
  }
  if (records.empty()) return nullptr;
  difficultyinf_t* at = lower_bound_by_key(records, key);
  difficultyinf_t* const end = records.data() + records.size();
  if (key < 0) return at != end ? at : records.data();
  // The last record whose key is at most `key`: step back from the first one above it.
  while (at != end && at->id <= key) ++at;
  // With keys 2 and 5, key 4 gives record 2, while key 1 has nothing below it and gives the last
  // record, 5.
  return at != records.data() ? at - 1 : end - 1;
}

int32_t difficulty_level_offset(const difficultyinf_t* difficulty, bool second_table, int32_t floor_level) {
  if (difficulty == nullptr) return 0;
  // Six pairs of 16-bit numbers, floor limit first and then the levels to add.
  int16_t pairs[12];
  const auto* bytes = reinterpret_cast<const unsigned char*>(difficulty);
  std::memcpy(pairs, bytes + (second_table ? 0x34 : 0x1C), sizeof pairs);
  static constexpr int16_t kNone = 0;
  return *first_threshold_at_least(floor_level, pairs, &kNone);
}

}  // namespace velkor::info
