/*
 * Computes candidate cells around units from rectangles and anchor points alone. Nothing here asks
 * whether a cell is free or on the floor, so callers must test that. Two of the functions also
 * give a direction: anchor_ring_cells an absolute one, front_first_ring one relative to the area's
 * facing. Areas are half-open, with x1 and z1 just past the last cell. No state is kept, so equal
 * arguments give the same cells in the same order.
 */
#include "battle/logic/summons/summon_rings.h"

#include <algorithm>
#include <cmath>

#include "vlib/math/rounding.h"

namespace velkor::battle::logic {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Into [-pi, pi).
double wrap_half_turn(double angle) {
  double wrapped = std::fmod(angle + kPi, kTwoPi);
  if (wrapped < 0.0) wrapped += kTwoPi;
  // A tiny negative remainder plus kTwoPi can round to kTwoPi itself; resetting it to 0 keeps the
  // result below pi.
  if (wrapped >= kTwoPi) wrapped = 0.0;
  return wrapped - kPi;
}

}  // namespace

std::vector<facing_cell_t> anchor_ring_cells(const std::vector<grid_point_t>& anchors,
                                             std::int32_t distance) {
  std::vector<facing_cell_t> cells;
  cells.reserve(anchors.size() * 16);
  // 64-bit, so that near + 1 and the products below cannot overflow before the range test.
  const std::int64_t near = distance;
  for (const grid_point_t& anchor : anchors) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      const grid_point_t& step = dir_step(k);
      // Four steps round from k is the opposite direction: a cell reached along 1 faces 5, one
      // reached along 6 faces 2.
      const auto facing = static_cast<std::int32_t>((k + 4) % 8);
      for (const std::int64_t reach : {near, near + 1}) {
        const std::int64_t x = anchor.x + step.x * reach;
        const std::int64_t z = anchor.z + step.z * reach;
        // A reach past the 32-bit grid lies outside every floor.
        if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX) continue;
        cells.push_back({{static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)}, facing});
      }
    }
  }
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  return cells;
}

std::vector<ring_cell_t> front_first_ring(const grid_rect_t& area, std::int32_t facing) {
  std::vector<ring_cell_t> ring;
  const double centre_x = (static_cast<double>(area.x0) + static_cast<double>(area.x1) - 1.0) * 0.5;
  const double centre_z = (static_cast<double>(area.z0) + static_cast<double>(area.z1) - 1.0) * 0.5;
  const double facing_angle = static_cast<double>(facing) * kTwoPi / 8.0;
  for (std::int32_t z = area.z0 - 1; z <= area.z1; ++z) {
    for (std::int32_t x = area.x0 - 1; x <= area.x1; ++x) {
      if (x >= area.x0 && x < area.x1 && z >= area.z0 && z < area.z1) continue;
      const double dx = static_cast<double>(x) - centre_x;
      const double dz = static_cast<double>(z) - centre_z;
      // Straight ahead is 0. For a one-cell area facing 0, the cell at dx 0, dz -1 gives -pi/2 +
      // pi/2 = 0, and the one at dx -1, dz -1 gives -pi/4, on the left.
      const double d = wrap_half_turn(std::atan2(dz, dx) + kPi / 2.0 - facing_angle);
      // The key is a float, so that mirrored cells meet on one value; of two cells at the same
      // angular distance the one on the left (negative d) then comes first.
      const auto distance = static_cast<float>(std::fabs(d));
      const float key = d >= 0.0 ? std::nextafter(distance, INFINITY) : distance;
      const auto relative =
          static_cast<std::int32_t>(round_half_even(static_cast<double>(key) * 8.0 / kTwoPi)) % 8;
      ring.push_back({{x, z}, relative, key});
    }
  }
  std::stable_sort(ring.begin(), ring.end(),
                   [](const ring_cell_t& a, const ring_cell_t& b) { return a.key < b.key; });
  return ring;
}

std::vector<grid_point_t> cells_around(const grid_rect_t& area, std::int32_t margin) {
  std::vector<grid_point_t> cells;
  for (std::int64_t z = static_cast<std::int64_t>(area.z0) - margin;
       z < static_cast<std::int64_t>(area.z1) + margin; ++z)
    for (std::int64_t x = static_cast<std::int64_t>(area.x0) - margin;
         x < static_cast<std::int64_t>(area.x1) + margin; ++x)
      cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)});
  return cells;
}

}  // namespace velkor::battle::logic
