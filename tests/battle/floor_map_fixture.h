#pragma once
// Floor maps drawn as text for the floor structure: '#' solid, '.' corridor, '1' to '9' room
// cells of that room number, 'x' a solid cell of room number 9 (outside the rooms' count when
// fewer rooms are drawn). Exits are the corridor cells beside a room's cells.
#include <memory>
#include <string>
#include <vector>

#include "battle/stratum/floor_structure.h"
#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "tests/battle/grid_fixture.h"

namespace battle_test {

void DrawMap(ROGUE::CRogueMap& map, const std::vector<std::string>& rows);

class FloorMaps {
 public:
  std::unique_ptr<velkor::stratum::floor_structure_t> Build(const std::vector<std::string>& rows);

  velkor::draw::container_t draws;
  velkor::advancer::container_t advancers;
  GridSizeGuard guard;
};

}  // namespace battle_test
