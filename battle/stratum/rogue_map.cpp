/*
 * Answers two questions about a room: the box its cells span, found by scanning the cell records,
 * and its exits, copied from its room record.
 */
#include "battle/stratum/rogue_map.h"

#include <algorithm>

namespace ROGUE {

bool CRogueMap::GetRoomBounds(std::int32_t room, velkor::h_rect_t<int>& inclusive) const {
  bool found = false;
  // A width or height of zero or less gives a count of 0, so the divisions by width below are
  // never reached. With width 10, cell 23 is x 3, z 2.
  const std::size_t count = std::min(cells.size(), static_cast<std::size_t>(std::max(width, 0)) *
                                                       static_cast<std::size_t>(std::max(height, 0)));
  for (std::size_t n = 0; n < count; ++n) {
    if (cells[n].room != room) continue;
    const auto x = static_cast<std::int32_t>(n % static_cast<std::size_t>(width));
    const auto z = static_cast<std::int32_t>(n / static_cast<std::size_t>(width));
    if (!found) {
      inclusive = {x, z, x, z};
      found = true;
    } else {
      inclusive.x0 = std::min(inclusive.x0, x);
      inclusive.z0 = std::min(inclusive.z0, z);
      inclusive.x1 = std::max(inclusive.x1, x);
      inclusive.z1 = std::max(inclusive.z1, z);
    }
  }
  return found;
}

void CRogueMap::GetRoomExits(std::int32_t room, std::vector<velkor::horizontal_t<int>>& out) const {
  // Rooms count from 1 and the vector from 0; a number outside the list leaves `out` as it was.
  if (room < 1 || static_cast<std::size_t>(room) > rooms.size()) return;
  const std::vector<velkor::horizontal_t<int>>& exits = rooms[static_cast<std::size_t>(room) - 1].exits;
  out.insert(out.end(), exits.begin(), exits.end());
}

void CRogueMap::CreateRadarMap(std::int32_t, bool) {}

void CRogueMap::OnDeviceReset(bool) {}

}  // namespace ROGUE
