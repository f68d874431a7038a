/*
 * Measures distances between points and rectangles of cells, and wraps integers into a range. The
 * public functions differ only in the metric they hand to the shared corner search. Differences
 * are taken in 64 bits and the result is narrowed once at the end.
 */
#include "battle/stratum/grid_distance.h"

#include <algorithm>
#include <cstdlib>

namespace velkor::battle {

namespace {

// Differences of far-apart points (the invalid coordinate among them) do not fit 32 bits.
std::int64_t king(std::int64_t dx, std::int64_t dz) { return std::max(std::llabs(dx), std::llabs(dz)); }
std::int64_t taxi(std::int64_t dx, std::int64_t dz) { return std::llabs(dx) + std::llabs(dz); }

// Distances are never negative, so only the upper end needs clamping.
std::int32_t narrow(std::int64_t value) { return static_cast<std::int32_t>(std::min<std::int64_t>(value, INT32_MAX)); }

// Takes the smallest metric over the four corner cells, with exclusive ends reduced by one. From
// (2, 2) to an area covering 0 to 4 on both axes the king distance is therefore 2, even though the
// point lies inside.
template <class Metric>
std::int64_t to_corners(grid_point_t p, const grid_rect_t& area, Metric metric) {
  const std::int64_t xs[2] = {area.x0, static_cast<std::int64_t>(area.x1) - 1};
  const std::int64_t zs[2] = {area.z0, static_cast<std::int64_t>(area.z1) - 1};
  std::int64_t best = INT64_MAX;
  for (std::int64_t z : zs)
    for (std::int64_t x : xs) best = std::min(best, metric(p.x - x, p.z - z));
  return best;
}

bool one_cell(const grid_rect_t& area) {
  return static_cast<std::int64_t>(area.x1) - area.x0 == 1 && static_cast<std::int64_t>(area.z1) - area.z0 == 1;
}

// A one-cell area has four identical corners, so the shortcuts give the same answer as the full
// search over sixteen corner pairs with less work.
template <class Metric>
std::int32_t between_areas(const grid_rect_t& a, const grid_rect_t& b, Metric metric) {
  if (one_cell(a) && one_cell(b)) return narrow(metric(static_cast<std::int64_t>(a.x0) - b.x0, static_cast<std::int64_t>(a.z0) - b.z0));
  if (one_cell(a)) return narrow(to_corners({a.x0, a.z0}, b, metric));
  if (one_cell(b)) return narrow(to_corners({b.x0, b.z0}, a, metric));
  std::int64_t best = INT64_MAX;
  for (std::int32_t z : {a.z0, a.z1 - 1})
    for (std::int32_t x : {a.x0, a.x1 - 1}) best = std::min(best, to_corners({x, z}, b, metric));
  return narrow(best);
}

}  // namespace

std::int32_t chebyshev_distance(grid_point_t point, const grid_rect_t& area) { return narrow(to_corners(point, area, king)); }
std::int32_t manhattan_distance(grid_point_t point, const grid_rect_t& area) { return narrow(to_corners(point, area, taxi)); }

std::int32_t area_distance(const grid_rect_t& a, const grid_rect_t& b) { return between_areas(a, b, king); }
std::int32_t area_manhattan_distance(const grid_rect_t& a, const grid_rect_t& b) { return between_areas(a, b, taxi); }

std::int32_t point_distance(grid_point_t p, grid_point_t q) {
  return narrow(king(static_cast<std::int64_t>(p.x) - q.x, static_cast<std::int64_t>(p.z) - q.z));
}

std::int32_t wrap_into_range(std::int32_t value, std::int32_t low, std::int32_t high) {
  const std::int64_t d = static_cast<std::int64_t>(value) - low;
  const std::int64_t w = static_cast<std::int64_t>(high) - low;
  // A negative remainder is lifted by one period, and the outer modulo turns a full period into 0.
  // For the range [0, 5), -7 gives 3 and -5 gives 0.
  const std::int64_t offset = d >= 0 ? d % w : (w + d % w) % w;
  return static_cast<std::int32_t>(low + offset);
}

}  // namespace velkor::battle
