#include "interface/actor/room_index.h"

#include "battle/stratum/floor_structure.h"
#include "battle/stratum/generator/rogue_map.h"
#include "battle/stratum/grid.h"

namespace velkor::Interface {

std::int32_t room_index_at(const stratum::floor_structure_t* floor, const std::int32_t cell[2]) {
  const battle::grid_size_t grid = battle::current_grid_size();
  const auto x = static_cast<std::uint32_t>(cell[0]);
  const auto z = static_cast<std::uint32_t>(cell[1]);
  const std::uint32_t index = x < grid.width && z < grid.height ? x + z * grid.width : 0xFFFFFFFFu;
  const std::vector<ROGUE::CRogueMap::Tip>* tiles = floor && floor->rogue_map ? &floor->rogue_map->tiles : nullptr;
  const std::size_t count = tiles ? tiles->size() : 0;
  // Room numbers are 1-based; 0 is a passage, and a cell past the records reads as one.
  const std::int32_t room = index < count ? (*tiles)[index].room - 1 : -1;
  return static_cast<std::uint32_t>(room) < count ? room : -1;
}

}  // namespace velkor::Interface
