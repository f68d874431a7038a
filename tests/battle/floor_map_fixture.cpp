/*
 * Builds a floor structure from a text drawing: Build passes a callback that runs DrawMap on the
 * map the structure hands it. DrawMap fills the tiles row by row, then collects the corridor cells
 * that touch a room, and last derives rooms and cells from those exits. The order matters, because
 * the exit lists are sized by the highest room digit and a room needs its exits before its width
 * is known.
 */
#include "tests/battle/floor_map_fixture.h"

#include <algorithm>

namespace battle_test {

// The rows must all be as long as the first one, whose length becomes the map's width and bounds
// the lookups below.
void DrawMap(ROGUE::CRogueMap& map, const std::vector<std::string>& rows) {
  using Map = ROGUE::CRogueMap;
  map.tile_rows = static_cast<int>(rows.size());
  map.tile_columns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  // This is the highest digit drawn, not the number of different digits: a drawing with only 1 and
  // 3 yields three rooms, the second without exits.
  int room_count = 0;
  for (const std::string& row : rows)
    for (char c : row)
      if (c >= '1' && c <= '9') room_count = std::max(room_count, c - '0');
  map.tiles.clear();
  for (const std::string& row : rows) {
    for (char c : row) {
      if (c == '#') map.tiles.push_back(Map::Tip{});
      else if (c == '.') map.tiles.push_back({0, Map::kCorridor, -1, 1, 0, {0, 0}});
      else if (c == 'x') map.tiles.push_back({-1, Map::kWall, 9, 0, 0, {0, 0}});
      else map.tiles.push_back({0, Map::kRoomFloor, c - '0', 1, 0, {0, 0}});
    }
  }
  // Positions outside the drawing read as solid, so the neighbour tests below need no border
  // checks.
  auto at = [&](int x, int z) -> char {
    if (x < 0 || z < 0 || x >= map.tile_columns || z >= map.tile_rows) return '#';
    return rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)];
  };
  std::vector<std::vector<Map::Point>> exits(static_cast<std::size_t>(room_count));
  for (int z = 0; z < map.tile_rows; ++z) {
    for (int x = 0; x < map.tile_columns; ++x) {
      if (at(x, z) != '.') continue;
      // A corridor cell between two rooms becomes an exit of both, while one touching the same
      // room on two sides is listed once.
      for (int room = 1; room <= room_count; ++room) {
        const char c = static_cast<char>('0' + room);
        if (at(x, z - 1) == c || at(x + 1, z) == c || at(x, z + 1) == c || at(x - 1, z) == c)
          exits[static_cast<std::size_t>(room - 1)].push_back({x, z});
      }
    }
  }
  // The generator's rooms in one row of cells, a cell per exit, each opening upwards at its exit.
  map.rooms.clear();
  map.cells.clear();
  for (int room = 1; room <= room_count; ++room) {
    const std::vector<Map::Point>& list = exits[static_cast<std::size_t>(room - 1)];
    const int width = std::max<int>(1, static_cast<int>(list.size()));
    // The first cell's index is taken before the room's cells are appended: after a room with two
    // exits, the next one starts at 2. A room without exits still gets one cell, fully closed.
    map.rooms.push_back({static_cast<int>(map.cells.size()), 0, width, 1});
    for (int i = 0; i < width; ++i) {
      Map::Cell cell{Map::kRoom, room};
      for (int& link : cell.links) link = Map::kLinkClosed;
      if (i < static_cast<int>(list.size())) {
        cell.links[1] = Map::kLinkPassage;
        cell.anchors[1] = list[static_cast<std::size_t>(i)];
      }
      map.cells.push_back(cell);
    }
  }
  map.columns = static_cast<int>(map.cells.size());
  map.rows = map.cells.empty() ? 0 : 1;
}

std::unique_ptr<velkor::stratum::floor_structure_t> FloorMaps::Build(const std::vector<std::string>& rows) {
  // The callback refers to the caller's rows without copying them, so it may run only while they
  // live.
  return std::make_unique<velkor::stratum::floor_structure_t>(
      velkor::battle::seed_block_t{}, draws, advancers,
      [&rows](ROGUE::CRogueMap& map) { DrawMap(map, rows); });
}

}  // namespace battle_test
