#pragma once
// The battle grid: integer and float grid points, rectangles, linear cell numbers, the eight
// directions and the conversions to world space. One cell is 5 world units; grid z is mirrored
// into world z. The size of the current floor's grid is process-wide.
#include <cstdint>

#include "battle_records/grid_point.h"

namespace velkor::stratum {

// x + z * width; -1 outside the grid.
enum grid_no : std::int32_t { outside_grid = -1 };

}  // namespace velkor::stratum

namespace velkor::battle {

struct float_point_t {
  float x;
  float z;
};

struct world_point_t {
  float x;
  float y;
  float z;
};

// The grid of the current floor; 0 (every point outside) until a floor structure sets it.
struct grid_size_t {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t cell_count;
};
grid_size_t current_grid_size();
void set_grid_size(std::uint32_t width, std::uint32_t height);

// A quiet NaN with the bit pattern 0x7FC00000: no coordinate.
float invalid_float_coordinate();

float_point_t grid_point_to_float(grid_point_t point);
grid_point_t to_grid_point(float_point_t point);
stratum::grid_no to_grid_no(grid_point_t point);
stratum::grid_no float_point_to_grid_no(float_point_t point);
grid_point_t from_grid_no(stratum::grid_no cell);

float_point_t rect_center(const grid_rect_t& rect);
float_point_t rects_center(const grid_rect_t& first, const grid_rect_t& second);

float grid_axis_to_world(float value, std::int32_t size, bool mirrored);
float world_axis_to_grid(float value, std::int32_t size, bool mirrored);
world_point_t float_point_to_world(float_point_t point);
world_point_t grid_to_world(float_point_t point, float height);
world_point_t grid_point_to_world(grid_point_t point);
world_point_t grid_no_to_world(stratum::grid_no cell);
world_point_t rect_center_to_world(const grid_rect_t& rect);

// Directions 0..7 clockwise from toward smaller z; 8 or more: no direction (zero step).
const grid_point_t& dir_step(std::uint32_t dir);
const float_point_t& dir_vector(std::uint32_t dir);
// -1 when `dir` is not 0..7.
std::int32_t rotate_dir(std::int32_t dir, std::int32_t delta);
// NaN for the zero vector.
float grid_vector_angle(grid_point_t vector);
float world_vector_angle(world_point_t vector);
// -1 for NaN.
std::int32_t angle_to_dir(float angle);
// Direction 0-7 of a planar grid vector, -1 for the zero vector.
std::int32_t direction_of(float dx, float dz);

}  // namespace velkor::battle
