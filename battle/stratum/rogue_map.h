#pragma once
// The floor map that a floor's builder fills (the random generator, or the floor code for a
// hand-made floor): its size, one cell record per grid cell in grid_no order, and one record
// per room. Only what the floor structure reads is here; the generator adds the rest.
#include <cstdint>
#include <vector>

#include "battle/stratum/grid.h"

namespace ROGUE {

class CRogueMap {
 public:
  struct cell_t {
    std::int32_t kind = 0;  // 1: solid
    std::int32_t room = 0;  // 1-based; 0 or negative: no room
  };
  struct room_t {
    // Door and passage cells of the room's border, as the builder lists them.
    std::vector<velkor::horizontal_t<int>> exits;
  };

  static constexpr std::int32_t kSolid = 1;

  // The inclusive bounding box of the cells carrying the room number; false when none does.
  bool GetRoomBounds(std::int32_t room, velkor::h_rect_t<int>& inclusive) const;
  // Appends the exit points of the room (room numbers from 1).
  void GetRoomExits(std::int32_t room, std::vector<velkor::horizontal_t<int>>& out) const;
  // The radar pictures are the view's; this map draws none yet.
  void CreateRadarMap(std::int32_t cell_pixels, bool second_image);
  // Device-reset hook of the radar pictures.
  void OnDeviceReset(bool after_reset);

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<cell_t> cells;
  std::vector<room_t> rooms;
};

}  // namespace ROGUE
