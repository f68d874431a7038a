#include "tests/battle/floor_map_fixture.h"

#include <algorithm>

namespace battle_test {

void DrawMap(ROGUE::CRogueMap& map, const std::vector<std::string>& rows) {
  map.height = static_cast<int>(rows.size());
  map.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  int room_count = 0;
  for (const std::string& row : rows)
    for (char c : row)
      if (c >= '1' && c <= '9') room_count = std::max(room_count, c - '0');
  map.rooms.assign(static_cast<std::size_t>(room_count), {});
  map.cells.clear();
  for (const std::string& row : rows) {
    for (char c : row) {
      if (c == '#') map.cells.push_back({1, 0});
      else if (c == '.') map.cells.push_back({0, 0});
      else if (c == 'x') map.cells.push_back({0, 9});
      else map.cells.push_back({0, c - '0'});
    }
  }
  auto at = [&](int x, int z) -> char {
    if (x < 0 || z < 0 || x >= map.width || z >= map.height) return '#';
    return rows[static_cast<std::size_t>(z)][static_cast<std::size_t>(x)];
  };
  for (int z = 0; z < map.height; ++z) {
    for (int x = 0; x < map.width; ++x) {
      if (at(x, z) != '.') continue;
      for (int room = 1; room <= room_count; ++room) {
        const char c = static_cast<char>('0' + room);
        if (at(x, z - 1) == c || at(x + 1, z) == c || at(x, z + 1) == c || at(x - 1, z) == c)
          map.rooms[static_cast<std::size_t>(room - 1)].exits.push_back({x, z});
      }
    }
  }
}

std::unique_ptr<velkor::stratum::floor_structure_t> FloorMaps::Build(const std::vector<std::string>& rows) {
  return std::make_unique<velkor::stratum::floor_structure_t>(
      velkor::battle::seed_block_t{}, draws, advancers,
      [&rows](ROGUE::CRogueMap& map) { DrawMap(map, rows); });
}

}  // namespace battle_test
