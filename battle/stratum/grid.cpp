/*
 * Converts between grid points, cell numbers, world positions, angles and the eight directions.
 * Cell numbers and world positions depend on the shared grid size, so set_grid_size has to run
 * before those conversions mean anything. A missing coordinate travels through the chain as
 * kInvalidCoordinate in integer form and as NaN in float form, and the conversions between the two
 * forms map one onto the other.
 */
#include "battle/stratum/grid.h"

#include <bit>
#include <cmath>

#include "vlib/math/rounding.h"
#include "vlib/math/small_math.h"

namespace velkor::battle {

namespace {

grid_size_t grid_size{0, 0, 0};

constexpr float kHalfPi = 1.5707964f;
constexpr float kFullTurn = 6.2831855f;
constexpr float kCellSize = 5.0f;

bool is_invalid(std::int32_t value) { return value == kInvalidCoordinate; }

float to_float_coordinate(std::int32_t value) {
  return is_invalid(value) ? invalid_float_coordinate() : static_cast<float>(value);
}

// Rounds to the nearest cell with ties going to the even one, so 2.5 becomes 2 and 3.5 becomes 4.
// NaN has to be caught first because it has no integer value.
std::int32_t to_grid_coordinate(float value) {
  if (std::isnan(value)) return kInvalidCoordinate;
  return truncate_to_int32(static_cast<double>(round_half_even(value)));
}

// A NaN end fails the equality test and carries through the arithmetic, so the midpoint is NaN
// too.
float midpoint(float first, float last) {
  if (first == last) return first;
  return first + (last - first) * 0.5f;
}

}  // namespace

grid_size_t current_grid_size() { return grid_size; }

void set_grid_size(std::uint32_t width, std::uint32_t height) {
  grid_size = {width, height, width * height};
}

float invalid_float_coordinate() { return std::bit_cast<float>(0x7FC00000u); }

float_point_t grid_point_to_float(grid_point_t point) {
  return {to_float_coordinate(point.x), to_float_coordinate(point.z)};
}

grid_point_t to_grid_point(float_point_t point) {
  return {to_grid_coordinate(point.x), to_grid_coordinate(point.z)};
}

// The unsigned casts turn negative coordinates into huge values, so one comparison per axis
// rejects both sides. With width 10, the point (3, 2) becomes 23.
stratum::grid_no to_grid_no(grid_point_t point) {
  const auto x = static_cast<std::uint32_t>(point.x);
  const auto z = static_cast<std::uint32_t>(point.z);
  if (x >= grid_size.width || z >= grid_size.height) return stratum::outside_grid;
  return static_cast<stratum::grid_no>(x + z * grid_size.width);
}

stratum::grid_no float_point_to_grid_no(float_point_t point) { return to_grid_no(to_grid_point(point)); }

grid_point_t from_grid_no(stratum::grid_no cell) {
  const auto n = static_cast<std::uint32_t>(cell);
  // Catches outside_grid, which is 0xFFFFFFFF as unsigned, and also an unset grid, whose zero
  // width would otherwise be a divisor below.
  if (n >= grid_size.cell_count) return kInvalidPoint;
  return {static_cast<std::int32_t>(n % grid_size.width), static_cast<std::int32_t>(n / grid_size.width)};
}

// The rectangle's ends are exclusive, so the centre lies between the first and last cells: x0 = 2
// and x1 = 5 cover cells 2 to 4 and give 3, while x1 = 4 gives 2.5.
float_point_t rect_center(const grid_rect_t& rect) {
  const float first_x = to_float_coordinate(rect.x0);
  const float first_z = to_float_coordinate(rect.z0);
  // An end of 0x80000001 names the invalid last cell; the subtraction wraps as the original's.
  const float last_x = to_float_coordinate(static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.x1) - 1u));
  const float last_z = to_float_coordinate(static_cast<std::int32_t>(static_cast<std::uint32_t>(rect.z1) - 1u));
  return {midpoint(first_x, last_x), midpoint(first_z, last_z)};
}

float_point_t rects_center(const grid_rect_t& first, const grid_rect_t& second) {
  const float_point_t a = rect_center(first);
  if (first == second) return a;
  const float_point_t b = rect_center(second);
  return {midpoint(a.x, b.x), midpoint(a.z, b.z)};
}

// Puts the middle of the axis at world 0. With size 10, value 0 maps to -25, or to 20 when
// mirrored, because mirroring first turns it into 9.
float grid_axis_to_world(float value, std::int32_t size, bool mirrored) {
  if (std::isnan(value)) return value;
  const float t = mirrored ? static_cast<float>(size - 1) - value : value;
  return (t - static_cast<float>(size) * 0.5f) * kCellSize;
}

// Undoes grid_axis_to_world, so both must change together: with size 10, world 20 gives 9, or 0
// when mirrored.
float world_axis_to_grid(float value, std::int32_t size, bool mirrored) {
  if (std::isnan(value)) return value;
  const float t = value / kCellSize + static_cast<float>(size) * 0.5f;
  return mirrored ? static_cast<float>(size - 1) - t : t;
}

world_point_t float_point_to_world(float_point_t point) {
  return {grid_axis_to_world(point.x, static_cast<std::int32_t>(grid_size.width), false), 0.0f,
          grid_axis_to_world(point.z, static_cast<std::int32_t>(grid_size.height), true)};
}

world_point_t grid_to_world(float_point_t point, float height) {
  world_point_t world = float_point_to_world(point);
  world.y = std::isnan(height) ? 0.0f : height;
  return world;
}

world_point_t grid_point_to_world(grid_point_t point) { return float_point_to_world(grid_point_to_float(point)); }

world_point_t grid_no_to_world(stratum::grid_no cell) { return grid_point_to_world(from_grid_no(cell)); }

world_point_t rect_center_to_world(const grid_rect_t& rect) { return float_point_to_world(rect_center(rect)); }

const grid_point_t& dir_step(std::uint32_t dir) {
  static constexpr grid_point_t kSteps[9] = {{0, -1}, {1, -1}, {1, 0},  {1, 1}, {0, 1},
                                             {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};
  // A direction of -1 passed as unsigned also lands here on slot 8, the zero step.
  return kSteps[dir < 8 ? dir : 8];
}

const float_point_t& dir_vector(std::uint32_t dir) {
  static const float_point_t* const kVectors = [] {
    static float_point_t vectors[9];
    // Scales the diagonals to unit length, so a move along a diagonal vector is as long as one
    // along an axis.
    const float d = 1.0f / std::sqrt(2.0f);
    const float_point_t values[9] = {{0.0f, -1.0f}, {d, -d}, {1.0f, 0.0f}, {d, d},      {0.0f, 1.0f},
                                     {-d, d},       {-1.0f, 0.0f}, {-d, -d}, {0.0f, 0.0f}};
    for (int i = 0; i < 9; ++i) vectors[i] = values[i];
    return vectors;
  }();
  return kVectors[dir < 8 ? dir : 8];
}

std::int32_t rotate_dir(std::int32_t dir, std::int32_t delta) {
  if (static_cast<std::uint32_t>(dir) >= 8) return -1;
  // Summed in 64 bits so that a large delta cannot overflow. The second modulo lifts negative
  // remainders: direction 1 turned by -3 gives -2, then 6.
  const std::int64_t sum = static_cast<std::int64_t>(dir) + delta;
  return static_cast<std::int32_t>(((sum % 8) + 8) % 8);
}

float grid_vector_angle(grid_point_t vector) {
  if (vector.x == 0 && vector.z == 0) return invalid_float_coordinate();
  // The added quarter turn makes (0, -1), direction 0, come out as angle 0 and (1, 0) as a quarter
  // turn. Results reach from about -π/2 to 3π/2, which is why angle_to_dir wraps its input.
  return std::atan2(static_cast<float>(vector.z), static_cast<float>(vector.x)) + kHalfPi;
}

float world_vector_angle(world_point_t vector) {
  if (vector.x == 0.0f && -vector.z == 0.0f) return invalid_float_coordinate();
  // World z runs against grid z, so it is negated to give the same angles as grid_vector_angle.
  return std::atan2(-vector.z, vector.x) + kHalfPi;
}

std::int32_t angle_to_dir(float angle) {
  if (std::isnan(angle)) return -1;
  const float wrapped = period_t{kFullTurn}.wrap(angle);
  // Each direction owns the eighth of a turn centred on it. Just below a full turn the sector
  // rounds up to 8, which the modulo below folds back to 0.
  const float sector = round_half_even(wrapped * 8.0f / kFullTurn);
  const std::int32_t dir = truncate_to_int32(static_cast<double>(sector));
  return ((dir % 8) + 8) % 8;
}

std::int32_t direction_of(float dx, float dz) {
  if (dx == 0.0f && dz == 0.0f) return -1;
  return angle_to_dir(std::atan2(dz, dx) + kHalfPi);
}

}  // namespace velkor::battle
