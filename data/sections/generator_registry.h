#pragma once
// Random streams that units share across a battle, kept by key beside the reserves. They live in
// memory only: a new game or a loaded one starts them afresh from their seeds.
#include <cstdint>
#include <utility>

#include "vlib/random/xorshift.h"

namespace velkor::data {

using generator_key_t = std::pair<std::int32_t, std::int32_t>;

// The stream stored under the key, created with `seed` when absent. The reference stays valid
// until the registry is emptied.
Xorshift::xorshift_t<64>& find_or_create_generator(generator_key_t key, std::uint64_t seed);
// Empties the registry (the game data's reset does).
void clear_generator_registry();

}  // namespace velkor::data
