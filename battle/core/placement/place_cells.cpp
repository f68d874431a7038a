// Where the battle puts what comes without a position: a shuffled list of candidate cells for
// one purpose, and the first cell of it (from the back) where the object may stand.
#include <algorithm>
#include <iterator>

#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "vlib/random/random_draws.h"

namespace velkor::battle {

namespace {

using stratum::grid_no;

// The cells of a rectangle (exclusive ends) that lie on the grid, row by row. Clipping first
// keeps huge rectangles cheap and never lists a cell outside the grid under another number.
void append_grid_cells(const stratum::floor_structure_t& floor, std::int64_t x0, std::int64_t z0, std::int64_t x1,
                       std::int64_t z1, std::vector<grid_no>& out) {
  x0 = std::max<std::int64_t>(x0, 0);
  z0 = std::max<std::int64_t>(z0, 0);
  x1 = std::min<std::int64_t>(x1, floor.width);
  z1 = std::min<std::int64_t>(z1, floor.height);
  // On a grid 10 wide, the rectangle from (-1, -1) to (2, 2) is clipped to two by two cells and
  // gives 0, 1, 10, 11. An inverted rectangle, or one wholly off the grid, gives nothing.
  for (std::int64_t z = z0; z < z1; ++z)
    for (std::int64_t x = x0; x < x1; ++x) out.push_back(static_cast<grid_no>(x + z * floor.width));
}

void append_grid_cells(const stratum::floor_structure_t& floor, const grid_rect_t& rect, std::vector<grid_no>& out) {
  append_grid_cells(floor, rect.x0, rect.z0, rect.x1, rect.z1, out);
}

// Rectangles may overlap, so a cell can be listed twice. The sorted result is what cells_without
// needs of both its inputs.
void sort_unique_cells(std::vector<grid_no>& cells) {
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Both lists must be sorted, or set_difference gives wrong results; the output is sorted again and
// can be used as the next input.
std::vector<grid_no> cells_without(const std::vector<grid_no>& from, const std::vector<grid_no>& minus) {
  std::vector<grid_no> out;
  out.reserve(from.size());
  std::set_difference(from.begin(), from.end(), minus.begin(), minus.end(), std::back_inserter(out));
  return out;
}

// Cells that pass the test go first: a failing cell found from the front swaps with a passing
// cell found from the back, so neither part keeps its order.
template <class Test>
std::vector<grid_no>::iterator partition_occupied_first(std::vector<grid_no>& cells, const Test& test) {
  // Example: with 2 and 4 occupied, the cells 1, 2, 3, 4 become 4, 2, 3, 1 and the returned
  // iterator points at the 3, the first free cell.
  auto first = cells.begin();
  auto last = cells.end();
  for (;;) {
    for (;;) {
      if (first == last) return first;
      if (!test(*first)) break;
      ++first;
    }
    do {
      --last;
      if (first == last) return first;
    } while (!test(*last));
    std::iter_swap(first, last);
    ++first;
  }
}

// Cell 23 on a grid 10 wide is x 3, z 2. The unsigned cast turns a negative number into a huge
// one, which the count test then rejects, and the width test prevents a division by zero.
grid_point_t place_cell_point(const stratum::floor_structure_t& floor, grid_no cell) {
  if (static_cast<std::uint32_t>(cell) >= floor.cell_count || floor.width == 0) return kInvalidPoint;
  const auto n = static_cast<std::uint32_t>(cell);
  return {static_cast<std::int32_t>(n % floor.width), static_cast<std::int32_t>(n / floor.width)};
}

// The 0-based room index of a cell's room number; -1 outside rooms.
std::int32_t place_room_index(const stratum::floor_structure_t& floor, grid_point_t point) {
  const std::int32_t room = floor.floor_cell_at(point).room;
  return room >= 1 ? room - 1 : -1;
}

bool is_lower_placement(const info::unitinf_t& record) {
  return (unit::info_byte(&record, 0x46) & 0x02) != 0 || record.kind == 3 || record.kind == 4 || record.kind == 5 ||
         record.kind == 12;
}

}  // namespace

// Takes the area asked for, removes the exclusions, then a margin around the player, and last
// orders the rest for consumers that read from the back. An empty result means no structure or too
// few cells, so callers must be ready for it.
place_cells_t system_t::collect_place_cells(std::int32_t radius, bool exclude_player_room, bool corridors_only,
                                            bool rooms_only, const std::optional<grid_rect_t>& excluded) {
  if (!stratum || !stratum->structure) return {};
  const stratum::floor_structure_t& floor = *stratum->structure;
  const std::shared_ptr<unit::player_unit_t> player = get_player();

  std::vector<grid_no> area;
  area.reserve(floor.cell_count);
  // rooms_only takes precedence over corridors_only. Room rectangles are listed without the
  // walkability test of the other branch; whether an object may stand there is decided in
  // choose_place.
  if (rooms_only) {
    for (const grid_rect_t& room : floor.rooms) append_grid_cells(floor, room, area);
  } else {
    for (std::uint32_t n = 0; n < floor.cell_count; ++n) {
      const grid_point_t point = place_cell_point(floor, static_cast<grid_no>(n));
      if (!floor.is_walkable(point)) continue;
      if (corridors_only) {
        const auto& cell = floor.floor_cell_at(point);
        if (cell.kind == ROGUE::CRogueMap::kWall || cell.room >= 1) continue;
      }
      area.push_back(static_cast<grid_no>(n));
    }
  }
  sort_unique_cells(area);

  std::vector<grid_no> exclusions;
  exclusions.reserve(100);
  if (excluded) append_grid_cells(floor, *excluded, exclusions);
  // A floor with a single room keeps it, as nothing would be left otherwise. When there is no
  // player, or the player stands outside the rooms, room 0 is excluded instead.
  if (exclude_player_room && floor.rooms.size() > 1) {
    std::int32_t room = player ? floor.room_index_at({player->area.x0, player->area.z0}) : -1;
    if (room < 0 || static_cast<std::size_t>(room) >= floor.rooms.size()) room = 0;
    append_grid_cells(floor, floor.rooms[static_cast<std::size_t>(room)], exclusions);
  }
  for (const std::vector<grid_no>& exits : floor.room_exits) {
    for (grid_no exit : exits) {
      const grid_point_t at = place_cell_point(floor, exit);
      if (at == kInvalidPoint) continue;
      // Blocks the three by three cells around each exit; at the edge of the grid the block is
      // clipped.
      append_grid_cells(floor, std::int64_t{at.x} - 1, std::int64_t{at.z} - 1, std::int64_t{at.x} + 2,
                        std::int64_t{at.z} + 2, exclusions);
    }
  }
  sort_unique_cells(exclusions);

  const std::vector<grid_no> allowed = cells_without(area, exclusions);
  // This return comes before rng_locate is touched, so a floor with too few cells does not move
  // the stream.
  if (allowed.size() < kMinPlaceCells) return {};
  std::vector<grid_no> cells = allowed;

  // A radius of 0 skips the margin. A negative one never enters the loop and also keeps all
  // allowed cells.
  if (radius != 0 && player) {
    const grid_rect_t& own = player->area;
    // Beyond this growth the area covers the whole grid, so larger radii leave the same cells.
    const std::int64_t covering = std::max<std::int64_t>(
        {0, own.x0, own.z0, std::int64_t{floor.width} - own.x1, std::int64_t{floor.height} - own.z1});
    bool kept = false;
    // The margin shrinks by one until enough cells remain. The last try, r = 0, excludes just the
    // player's own area; if even that leaves too few, the list is empty.
    for (std::int64_t r = std::min<std::int64_t>(radius, covering); r >= 0; --r) {
      std::vector<grid_no> near;
      append_grid_cells(floor, own.x0 - r, own.z0 - r, own.x1 + r, own.z1 + r, near);
      sort_unique_cells(near);
      cells = cells_without(allowed, near);
      if (cells.size() >= kMinPlaceCells) {
        kept = true;
        break;
      }
    }
    if (!kept && radius > 0) return {};
  }

  std::vector<grid_no> occupied;
  for (const auto& [serial, unit] : units)
    if (unit) append_grid_cells(floor, unit->area, occupied);
  // binary_search below needs the order; duplicates from overlapping units do no harm.
  std::sort(occupied.begin(), occupied.end());
  const auto free_begin = partition_occupied_first(
      cells, [&occupied](grid_no cell) { return std::binary_search(occupied.begin(), occupied.end(), cell); });

  // The shuffles draw from a copy while the real stream moves by one step. Whatever the number of
  // cells, later users of rng_locate see the same advance.
  Xorshift::xorshift_t<64> shuffler = rng_locate;
  rng_locate.next();
  // Shuffled in two parts so that no occupied cell gets behind free_begin; consumers reading from
  // the back meet the free cells first.
  shuffle_forward(cells.begin(), free_begin, shuffler);
  shuffle_forward(free_begin, cells.end(), shuffler);
  return cells;
}

// A direction above 7 is drawn even when the position is given. A point with both coordinates set
// is accepted without a test; if one is missing, the found cell replaces both. On failure point is
// unchanged.
bool system_t::choose_place(const info::unitinf_t& record, grid_point_t& point, std::int32_t& dir,
                            const place_cells_t& cells, double chance) {
  if (dir > 7) dir = draw_uniform_int_from(rng_locate, 0, 7);
  if (point.x != kInvalidCoordinate && point.z != kInvalidCoordinate) return true;
  if (!stratum || !stratum->structure) return false;
  const stratum::floor_structure_t& floor = *stratum->structure;

  const std::int32_t size = unit::info_int(&record, 16);
  const bool low = is_lower_placement(record);
  // On a crowded floor most candidates lie under a unit: a look at the cells units cover spares
  // can_enter's walk over every unit for each of them. Areas reaching off the grid are left to it.
  std::vector<std::uint8_t> blocked;
  mark_unit_blocked_cells(record.id, record.kind, blocked);
  const auto under_a_unit = [&](grid_point_t at) {
    const std::int64_t x1 = std::int64_t{at.x} + size;
    const std::int64_t z1 = std::int64_t{at.z} + size;
    // False here means undecided, not free: can_enter still gives the answer.
    if (at.x < 0 || at.z < 0 || x1 > floor.width || z1 > floor.height) return false;
    for (std::int64_t z = at.z; z < z1; ++z) {
      for (std::int64_t x = at.x; x < x1; ++x) {
        const auto index = static_cast<std::size_t>(z * floor.width + x);
        if (index < blocked.size() && blocked[index] != 0) return true;
      }
    }
    return false;
  };
  const auto try_cell = [&](grid_no cell) {
    const grid_point_t at = place_cell_point(floor, cell);
    // The cheap look must come first, as it is there to spare the can_enter call. point is written
    // only once both tests have passed.
    if (under_a_unit(at) || !can_enter(at, record.id, size, record.kind, low)) return false;
    point = at;
    return true;
  };

  // The probability test runs only with three or more rooms, so smaller floors do not draw from
  // rng_reloc.
  if (floor.room_count >= 3 && rng_reloc.test_probability(chance)) {
    std::vector<std::int32_t> counts(floor.room_count, 0);
    const auto count_at = [&](grid_point_t at) {
      const std::int32_t room = place_room_index(floor, at);
      if (room < 0) return;
      // A cell may carry a room number above room_count; growing the list keeps the increment
      // inside it.
      if (static_cast<std::size_t>(room) >= counts.size()) counts.resize(static_cast<std::size_t>(room) + 1, 0);
      ++counts[static_cast<std::size_t>(room)];
    };
    // Kind 1 is spread by the units in each room, kinds 3 to 12 by the entries of lowers. For
    // other kinds the counts stay 0, so this pass accepts a cell of any room but passes over
    // corridors.
    if (record.kind == 1) {
      for (const auto& [serial, unit] : units)
        if (unit) count_at({unit->area.x0, unit->area.z0});
    } else if (record.kind >= 3 && record.kind <= 12) {
      for (const cell_index_t::entry_t& entry : lowers.entries) count_at(place_cell_point(floor, entry.cell));
    }
    // With counts of 2, 0 and 1, only cells of the second room are tried. When that room offers no
    // candidate or all of them fail, the full pass below takes over.
    const std::int32_t fewest = *std::min_element(counts.begin(), counts.end());
    for (auto at = cells.rbegin(); at != cells.rend(); ++at) {
      const std::int32_t room = place_room_index(floor, place_cell_point(floor, *at));
      if (room < 0) continue;
      const std::int32_t count =
          static_cast<std::size_t>(room) < counts.size() ? counts[static_cast<std::size_t>(room)] : 0;
      if (count <= fewest && try_cell(*at)) return true;
    }
  }
  for (auto at = cells.rbegin(); at != cells.rend(); ++at)
    if (try_cell(*at)) return true;
  return false;
}

bool system_t::choose_place_in_rooms(const info::unitinf_t& record, grid_point_t& point, std::int32_t& dir,
                                     std::int32_t radius, bool exclude_player_room, double chance) {
  // Settled here so that the nested choose_place finds a direction of at most 7 and does not draw
  // a second one. Records with this flag bit face 3 or 5 only, chosen by the lowest bit of one
  // draw.
  if (dir > 7) {
    if ((unit::info_byte(&record, 0x49) & 0x01) != 0) dir = (rng_locate.next() & 1) == 0 ? 3 : 5;
    else dir = draw_uniform_int_from(rng_locate, 0, 7);
  }
  if (point.x != kInvalidCoordinate && point.z != kInvalidCoordinate) return true;
  // Collected only when a position is needed, since collecting can move rng_locate.
  const place_cells_t cells = collect_place_cells(radius, exclude_player_room, false, true);
  return choose_place(record, point, dir, cells, chance);
}

}  // namespace velkor::battle
