#pragma once
// The battle's floor holder: builds the current floor once from a builder, and chooses the
// builder (random floor or plain room) for a floor load by mode and parameter key.
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/core/battle_seeds.h"
#include "battle/stratum/floor_structure.h"
#include "battle/stratum/generator/floor_builders.h"
#include "vlib/random/random_seed.h"

namespace velkor::stratum {

struct stratum_t {
  // False when a floor exists already, or when the build throws (nothing is kept then).
  bool create(const battle::seed_block_t& seeds, draw::container_t& draws, advancer::container_t& advancers,
              const floor_builder_t& build);
  // Mode 0 the random floor of `key`; other modes a plain room whose interior size is written to
  // `size` before the build.
  bool create_by_room_info(const random_seed128_t& seed, const battle::seed_block_t& seeds, draw::container_t& draws,
                           advancer::container_t& advancers, std::int32_t mode, std::uint32_t key,
                           std::pair<std::int32_t, std::int32_t>& size);

  std::unique_ptr<floor_structure_t> structure;
};

}  // namespace velkor::stratum
