/*
 * Turns a running index into cells at growing distance from an origin and returns the first that
 * the system's entry test accepts. The offset comes from a table for indices 0 to 8 and from
 * arithmetic beyond; it is worked out for one reference heading and then rotated by quarter turns.
 * Both searches share this order and keep no state between calls, so a search can begin at a later
 * index.
 */
#include "battle/core/placement/free_cell.h"

#include <cmath>
#include <cstdlib>

#include "battle/core/system.h"

namespace velkor::battle {

namespace {

// Rings 0 to 6 take indices 0 to 168, so a full search also tries the first 31 cells of ring 7.
constexpr std::int32_t kRingCells = 200;

constexpr grid_point_t kEvenRing[9] = {{0, 0}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
// Diagonal headings need their own order, because quarter turns cannot carry (0, 1) onto a corner.
constexpr grid_point_t kOddRing[9] = {{0, 0}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}};

grid_point_t outer_ring(std::int32_t index, bool odd) {
  // The root of the index nudged up, so that exact squares are not rounded down.
  auto root = static_cast<std::int32_t>(std::sqrt(std::nextafter(static_cast<double>(index), INFINITY)));
  // Ring h begins at index f * f, with f odd. Index 12 has root 3, so f = 3, g = 4, h = 2 and t =
  // 3; the even walk passes its first side, as 3 > 2, and the second gives (-2, 1).
  const std::int32_t f = root % 2 == 1 ? root : root - 1;
  const std::int32_t g = f + 1;
  const std::int32_t h = g / 2;
  const std::int32_t t = index - f * f;
  if (!odd) {
    if (t <= h) return {-t, h};
    if (t - g <= h) return {-h, -(t - g)};
    if (t - 2 * g <= h) return {t - 2 * g, -h};
    if (t - 3 * g <= h) return {h, t - 3 * g};
    if (t - 4 * g <= h) return {-(t - 4 * g), h};
  } else {
    // This walk starts on the corner (-h, h) and needs four runs; the even one starts mid-side and
    // needs a fifth to close the square.
    if (t <= g) return {-h, h - t};
    if (t - g <= g) return {(t - g) - h, -h};
    if (t - 2 * g <= g) return {h, (t - 2 * g) - h};
    if (t - 3 * g <= g) return {h - (t - 3 * g), h};
  }
  return kInvalidPoint;
}

// origin + the ring offset, when both are valid and the sum fits.
std::optional<grid_point_t> ring_cell(grid_point_t origin, std::int32_t index, std::int32_t direction) {
  const grid_point_t offset = ring_offset(index, direction);
  if (offset == kInvalidPoint) return std::nullopt;
  const std::int64_t x = static_cast<std::int64_t>(origin.x) + offset.x;
  const std::int64_t z = static_cast<std::int64_t>(origin.z) + offset.z;
  if (x < INT32_MIN || x > INT32_MAX || z < INT32_MIN || z > INT32_MAX) return std::nullopt;
  return grid_point_t{static_cast<std::int32_t>(x), static_cast<std::int32_t>(z)};
}

// Without a system no cell is accepted, and a search ends at the origin with found false.
bool accepts(const placement_query_t& query, grid_point_t cell) {
  return query.system != nullptr &&
         query.system->can_enter(cell, query.kind_id, query.size, query.move_mode, query.doorway_rule != 0);
}

}  // namespace

grid_point_t ring_offset(std::int32_t index, std::int32_t direction) {
  if (direction < 0 || direction > 8 || index < 0) return kInvalidPoint;
  // Direction 4 is the unturned heading. Direction 2 gives a = 6, the even ring and case 3, which
  // turns index 1 from (0, 1) into (1, 0).
  const std::int32_t a = (direction + 4) % 8;
  const bool odd = a % 2 == 1;
  if (index == 0) return {0, 0};
  const grid_point_t offset = index <= 8 ? (odd ? kOddRing : kEvenRing)[index] : outer_ring(index, odd);
  if (offset == kInvalidPoint) return offset;
  const std::int32_t s = offset.x;
  const std::int32_t c = offset.z;
  switch (a / 2) {
    case 1: return {-c, s};
    case 2: return {-s, -c};
    case 3: return {c, -s};
    default: return {s, c};
  }
}

placement_query_t item_placement_query(system_t& system, const info::unitinf_t& record) {
  placement_query_t query;
  query.move_mode = record.kind;
  query.kind_id = record.id;
  query.system = &system;
  return query;
}

free_cell_t find_free_grid_around(grid_point_t origin, std::int32_t direction, const placement_query_t& query) {
  return find_free_grid_near(origin, direction, query, 0);
}

free_cell_t find_free_grid_near(grid_point_t origin, std::int32_t direction, const placement_query_t& query,
                                std::int32_t start, std::optional<grid_point_t> preferred) {
  std::int32_t index = start;
  if (preferred && start < 9) {
    std::int64_t best = 0x7fffffff;
    std::optional<grid_point_t> kept;
    // An accepted cell does not end this pass, since a later one may lie nearer. When none is
    // kept, index stands at 9 and the loop below goes on outward without testing these cells
    // again.
    for (; index <= 8; ++index) {
      const std::optional<grid_point_t> cell = ring_cell(origin, index, direction);
      if (!cell || !accepts(query, *cell)) continue;
      const std::int64_t dx = static_cast<std::int64_t>(cell->x) - preferred->x;
      const std::int64_t dz = static_cast<std::int64_t>(cell->z) - preferred->z;
      // Far points never beat the starting best; their squares would not fit 64 bits.
      if (std::llabs(dx) > 0xFFFF || std::llabs(dz) > 0xFFFF) continue;
      const std::int64_t distance = dx * dx + dz * dz;
      if (distance < best) {
        best = distance;
        kept = cell;
      }
    }
    if (kept) return {kept->x, kept->z, true};
  }
  for (; index < kRingCells; ++index) {
    const std::optional<grid_point_t> cell = ring_cell(origin, index, direction);
    if (cell && accepts(query, *cell)) return {cell->x, cell->z, true};
  }
  return {origin.x, origin.z, false};
}

}  // namespace velkor::battle
