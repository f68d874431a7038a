#pragma once
// The two ways a floor map is filled: the random floor of a parameter record and a seed, and a
// plain rectangular room. Both throw std::domain_error ("rouge map error.") on failure.
#include <cstdint>
#include <functional>
#include <utility>

#include "battle/stratum/generator/rogue_map.h"
#include "vlib/random/random_seed.h"

namespace velkor::stratum {

using floor_builder_t = std::function<void(ROGUE::CRogueMap&)>;

// The random floor. Sets the global engine to the seed and leaves it where generation ends.
void CreateRogueMap(ROGUE::CRogueMap& map, std::uint32_t key, const random_seed128_t& seed);

// One room of interior width x height tiles, walled; the global engine is untouched.
void create_plain_floor(ROGUE::CRogueMap& map, std::int32_t width, std::int32_t height);

// The interior size a plain floor of this mode gets: {0, 0} for mode 0 (the random floor), the
// record's plain size for mode 1, a configured random size for mode 2, else 21 x 15.
std::pair<std::int32_t, std::int32_t> plain_floor_size(std::int32_t mode, std::uint32_t key,
                                                       const random_seed128_t& seed);

// The builder the floor holder runs for a mode: the random floor for mode 0, else a plain room
// of `size` (from plain_floor_size).
floor_builder_t floor_builder(std::int32_t mode, std::uint32_t key, const random_seed128_t& seed,
                              std::pair<std::int32_t, std::int32_t> size);

}  // namespace velkor::stratum
