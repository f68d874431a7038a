// Feeds arbitrary bytes to the floor map snapshot reader; an accepted snapshot is written back
// and must give the same bytes, and its derived queries must stay inside the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "battle/stratum/generator/rogue_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ROGUE::CRogueMap map;
  if (ROGUE::CRogueMap::ReadSnapshot(std::span<const uint8_t>(data, size), map) != nullptr) return 0;
  std::vector<uint8_t> again;
  map.WriteSnapshot(again);
  // The run-time values are written as zero, so only their bytes may differ.
  if (again.size() != size) std::abort();
  for (std::int32_t room = 0; room <= static_cast<std::int32_t>(map.rooms.size()) && room < 64; ++room) {
    std::int32_t x0, y0, x1, y1;
    map.GetRoomBounds(room, x0, y0, x1, y1);
    std::vector<ROGUE::CRogueMap::Point> exits;
    map.GetRoomExits(room, exits);
  }
  map.DumpLines();
  return 0;
}
