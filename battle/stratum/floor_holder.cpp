/*
 * Builds a floor structure when none is held yet and turns an exception during the build into
 * false.
 */
#include "battle/stratum/floor_holder.h"

#include <exception>

namespace velkor::stratum {

bool stratum_t::create(const battle::seed_block_t& seeds, draw::container_t& draws, advancer::container_t& advancers,
                       const floor_builder_t& build) {
  if (structure) return false;
  try {
    structure = std::make_unique<floor_structure_t>(seeds, draws, advancers, build);
  } catch (...) {
    structure.reset();
    return false;
  }
  return true;
}

bool stratum_t::create_by_room_info(const random_seed128_t& seed, const battle::seed_block_t& seeds,
                                    draw::container_t& draws, advancer::container_t& advancers, std::int32_t mode,
                                    std::uint32_t key, std::pair<std::int32_t, std::int32_t>& size) {
  // The size must be known first, because the builder on the next line takes it. It is written
  // even if create then refuses because a floor exists.
  size = plain_floor_size(mode, key, seed);
  return create(seeds, draws, advancers, floor_builder(mode, key, seed, size));
}

}  // namespace velkor::stratum
