#pragma once
// Grid points and rectangles of the battle floor, with the invalid coordinate: what the tables
// below the battle core and the core itself share.
#include <cstdint>

namespace velkor {

template <class T, class Tag = void>
struct horizontal_t;

template <>
struct horizontal_t<int, void> {
  std::int32_t x;
  std::int32_t z;

  friend bool operator==(const horizontal_t&, const horizontal_t&) = default;
};

// Ends exclusive: the last cell is (x1 - 1, z1 - 1).
template <class T, class Tag = void>
struct h_rect_t;

template <>
struct h_rect_t<int, void> {
  std::int32_t x0;
  std::int32_t z0;
  std::int32_t x1;
  std::int32_t z1;

  friend bool operator==(const h_rect_t&, const h_rect_t&) = default;
};

}  // namespace velkor

namespace velkor::battle {

using grid_point_t = horizontal_t<int>;
using grid_rect_t = h_rect_t<int>;

inline constexpr std::int32_t kInvalidCoordinate = static_cast<std::int32_t>(0x80000000u);
inline constexpr grid_point_t kInvalidPoint{kInvalidCoordinate, kInvalidCoordinate};

// Two rectangles share a cell.
inline bool overlaps(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.z0 < b.z1 && b.z0 < a.z1;
}

// Row order: by z, then by x; the order cell lists are kept in.
inline bool z_then_x(grid_point_t a, grid_point_t b) { return a.z != b.z ? a.z < b.z : a.x < b.x; }

}  // namespace velkor::battle
