// The floor's radar marking: tiles in view, rooms entered, the whole map revealed or forgotten.
#include <algorithm>

#include "battle/stratum/floor_structure.h"

namespace velkor::stratum {

// Flags only the centre tile as in view, while the square around it goes to the radar: (10, 7)
// with range 2 opens 8, 5 to 12, 9. A centre whose grid number is out of range does nothing.
void floor_structure_t::mark_around(battle::grid_point_t point, std::int32_t range) {
  const grid_no n = battle::to_grid_no(point);
  if (n < 0 || static_cast<std::uint32_t>(n) >= cell_count) return;
  ROGUE::CRogueMap::Tip& tile = rogue_map->tiles[static_cast<std::size_t>(n)];
  const std::uint32_t before = tile.radar;
  tile.radar |= kRadarInView;
  radar.MarkOpened(*rogue_map, point.x - range, point.z - range, point.x + range, point.z + range);
  if (!radar_changed && tile.radar != before) radar_changed = true;
}

void floor_structure_t::mark_in_view(const std::vector<grid_no>& tiles) {
  std::vector<grid_no> valid;
  for (grid_no n : tiles)
    if (n >= 0 && static_cast<std::uint32_t>(n) < cell_count) valid.push_back(n);
  if (valid.empty()) return;
  if (valid.size() == 1) {
    mark_around(battle::from_grid_no(valid[0]), 0);
    return;
  }
  // Several tiles are opened one by one, and redraw_radar_map runs once after the loop.
  bool changed = false;
  for (grid_no n : valid) {
    ROGUE::CRogueMap::Tip& tile = rogue_map->tiles[static_cast<std::size_t>(n)];
    const std::uint32_t before = tile.radar;
    tile.radar |= kRadarInView;
    const battle::grid_point_t p = battle::from_grid_no(n);
    mark_opened(*rogue_map, radar.pixels, nullptr, p.x, p.z, p.x, p.z);
    changed = changed || tile.radar != before;
  }
  if (!radar_changed && changed) radar_changed = true;
  radar.redraw_radar_map(*rogue_map);
}

void floor_structure_t::enter_room(std::int32_t room_index) {
  if (room_index == current_room) return;
  // Stored before the bounds are checked, and for -1 too, so that coming back to the same room
  // after leaving it marks it again.
  current_room = room_index;
  if (room_index == -1) return;
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Room indices start at 0 here and at 1 in the map, hence 0 asks for room 1.
  if (!rogue_map->GetRoomBounds(room_index + 1, x0, y0, x1, y1)) return;
  std::vector<std::uint32_t> before;
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x) before.push_back(rogue_map->TileAt(x, y).radar);
  radar.MarkOpened(*rogue_map, x0, y0, x1, y1);
  if (radar_changed) return;
  // Both loops must walk the tiles in the same order, as i pairs them; it stops counting at the
  // first difference, when nothing is left to compare.
  std::size_t i = 0;
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x) radar_changed = radar_changed || rogue_map->TileAt(x, y).radar != before[i++];
}

void floor_structure_t::clear_marks() {
  for (ROGUE::CRogueMap::Tip& tile : rogue_map->tiles) tile.radar = 0;
  radar.clear_open();
  radar_changed = true;
  // Forgets the room as well, otherwise enter_room would return early and leave the present room
  // unmarked.
  current_room = -1;
}

void floor_structure_t::reveal_radar_map() {
  for (ROGUE::CRogueMap::Tip& tile : rogue_map->tiles) tile.radar |= kRadarRevealed;
  radar.redraw_radar_map(*rogue_map);
}

}  // namespace velkor::stratum
