// The three generation steps of the random floor and the searches they use.
#include <algorithm>

#include "battle/stratum/generator/rogue_map.h"
#include "vlib/log.h"
#include "vlib/random/random_engine.h"

namespace ROGUE {

namespace {

// In slot order, opposites are two apart and the sideways turns one and three apart; the modulo 4
// steps below rely on this.
constexpr std::int32_t kDx[4] = {-1, 0, 1, 0};
constexpr std::int32_t kDy[4] = {0, -1, 0, 1};
constexpr int kSearchOrder[4] = {0, 2, 1, 3};

// A draw in [0, 2147483647]: one step with its top bit cleared.
std::uint32_t RandomNumber() { return velkor::random_u32() & 0x7FFFFFFFu; }

std::int32_t Draw(std::int32_t lo, std::int32_t hi) { return velkor::draw_uniform_int({lo, hi}); }

}  // namespace

// Fills the grid in row order with rock, passages and rooms, starts over when too few rooms came
// out, then turns rock into passages until everything is connected. It must run before SetPass and
// SetTip, which read its cells and rooms.
bool CRogueMap::SplitRect(std::int32_t rooms_min, std::int32_t rooms_max, std::int32_t columns_in, std::int32_t rows_in,
                          std::int32_t room_width_min, std::int32_t room_height_min, std::int32_t room_width_max,
                          std::int32_t room_height_max) {
  columns = columns_in;
  rows = rows_in;
  if (room_width_min < 1 || room_height_min < 1 || columns < 0 || rows < 0) return false;
  // The most rooms of minimum size that fit side by side: a 5 by 4 grid with 2 by 2 rooms holds 2
  // * 2 = 4, so asking for 5 fails here.
  if ((rows / room_height_min) * (columns / room_width_min) < rooms_min) return false;
  const auto count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  for (int attempt = 0; attempt <= kMaxSplitRestarts; ++attempt) {
    cells.assign(count, Cell{});
    if (cells.empty()) return false;
    rooms.clear();
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < columns; ++x) {
        Cell& cell = At(x, y);
        // A room value of 0 means not yet visited, -1 visited but in no room, and 1 or more is the
        // room's number.
        if (cell.room != 0) continue;
        cell.room = -1;
        if (static_cast<std::int64_t>(rooms.size()) >= rooms_max) {
          cell.kind = RandomNumber() % 2 == 1 ? kEmpty : kPassage;
          continue;
        }
        const std::uint32_t r = RandomNumber() % 3;
        if (r == 0) {
          cell.kind = kEmpty;
          continue;
        }
        if (r == 1) {
          cell.kind = kPassage;
          continue;
        }
        cell.kind = kRoom;
        // Testing one row and one column is enough. Earlier rooms started on this row or above, so
        // one that reaches a lower row also covers this row in the same column; below a free cell
        // everything is still free.
        std::int32_t free_width = 1;
        while (x + free_width < columns && At(x + free_width, y).room == 0) ++free_width;
        std::int32_t free_height = 1;
        while (y + free_height < rows && At(x, y + free_height).room == 0) ++free_height;
        if (free_width < room_width_min || free_height < room_height_min) {
          // No room fits here: a room cell without a room would have no anchors, so it is a passage.
          cell.kind = kPassage;
          continue;
        }
        // The minimum already fits and the limit is cut to the free space, so whichever of the two
        // is larger, the drawn size stays inside the free area.
        const std::int32_t width_limit = std::min(room_width_max, free_width);
        const std::int32_t width = room_width_min == width_limit
                                       ? room_width_min
                                       : Draw(std::min(room_width_min, width_limit), std::max(room_width_min, width_limit));
        const std::int32_t height_limit = std::min(room_height_max, free_height);
        const std::int32_t height = room_height_min == height_limit ? room_height_min
                                                                    : Draw(std::min(room_height_min, height_limit),
                                                                           std::max(room_height_min, height_limit));
        rooms.push_back({x, y, width, height});
        const auto number = static_cast<std::int32_t>(rooms.size());
        // Numbering the whole rectangle at once makes the scan skip these cells later.
        for (std::int32_t ry = y; ry < y + height; ++ry)
          for (std::int32_t rx = x; rx < x + width; ++rx) At(rx, ry) = Cell{kRoom, number};
      }
    }
    if (static_cast<std::int64_t>(rooms.size()) < rooms_min) continue;
    // Links are still all open here, so touching cells count as joined. Each round turns at most
    // one rock cell into a passage, with an even chance per cell in grid order; a round that picks
    // none is repeated. A grid with no rock left is one group, so the loop has an end to reach.
    while (CountLinks() >= 2) {
      for (Cell& cell : cells) {
        if (cell.kind != kEmpty) continue;
        if (RandomNumber() % 2 == 0) {
          cell.kind = kPassage;
          break;
        }
      }
    }
    return true;
  }
  return false;
}

// Resets the links from the cell kinds alone. Both sides of a border between two non-empty cells
// of different rooms start open, and SetPass later settles them as a pair.
void CRogueMap::InitPass() {
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      Cell& cell = At(x, y);
      for (int slot = 0; slot < 4; ++slot) {
        if (cell.kind == kEmpty) {
          cell.links[slot] = kLinkClosed;
          continue;
        }
        const std::int32_t nx = x + kDx[slot];
        const std::int32_t ny = y + kDy[slot];
        if (!Inside(nx, ny)) {
          cell.links[slot] = kLinkClosed;
          continue;
        }
        const Cell& neighbour = At(nx, ny);
        cell.links[slot] = neighbour.kind == kEmpty ? kLinkClosed : kLinkOpen;
        // Only room cells carry numbers from 1 up, so equal numbers mean an inner border, which is
        // never up for closing.
        if (cell.kind == kRoom && neighbour.room == cell.room) cell.links[slot] = kLinkRoom;
      }
    }
  }
}

// Extends dead ends by digging passages through rock. Each dig changes the kinds that the links
// depend on, so the scan restarts with fresh links; it ends because every restart has used up at
// least one rock cell.
void CRogueMap::DigDeadEnds() {
restart:
  InitPass();
  for (Cell& cell : cells) cell.mark = 0;
  touched_.clear();
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      if (!IsDeadEnd(x, y)) continue;
      std::vector<std::vector<Point>> paths;
      // In order of preference: one dug cell that reaches another dead end, two dug cells that do,
      // then any single rock neighbour. With none of these the dead end stays.
      CollectDigPaths(x, y, 1, true, paths);
      if (paths.empty()) CollectDigPaths(x, y, 2, true, paths);
      if (paths.empty()) CollectDigPaths(x, y, 1, false, paths);
      if (paths.empty()) continue;
      const std::vector<Point>& path = paths[RandomNumber() % paths.size()];
      for (const Point& p : path) At(p.x, p.y).kind = kPassage;
      goto restart;
    }
  }
}

void CRogueMap::CollectDigPaths(std::int32_t x, std::int32_t y, std::int32_t length, bool to_dead_end,
                                std::vector<std::vector<Point>>& paths) {
  // Only the cells of the previous search carry marks here: clearing those clears every mark.
  for (const Point& p : touched_) At(p.x, p.y).mark = 0;
  touched_.clear();
  FindDigPaths(x, y, length, to_dead_end, {}, paths);
}

// At most two levels deep: the lengths are 1 and 2.
void CRogueMap::FindDigPaths(std::int32_t x, std::int32_t y, std::int32_t length, bool to_dead_end,
                             std::vector<Point> path, std::vector<std::vector<Point>>& paths) {
  Cell& cell = At(x, y);
  if (cell.mark != 0) return;
  cell.mark = 1;
  touched_.push_back({x, y});
  --length;
  for (int slot : kSearchOrder) {
    const Point n{x + kDx[slot], y + kDy[slot]};
    if (!Inside(n.x, n.y) || At(n.x, n.y).kind != kEmpty) continue;
    path.push_back(n);
    if (length > 0) {
      // The path goes by value, so the deeper level extends its own copy.
      FindDigPaths(n.x, n.y, length, to_dead_end, path, paths);
    } else {
      bool take = !to_dead_end;
      if (!take) {
        // Straight on, then both sides; never back.
        const Point beyond[3] = {{n.x + kDx[slot], n.y + kDy[slot]},
                                 {n.x + kDx[(slot + 1) % 4], n.y + kDy[(slot + 1) % 4]},
                                 {n.x + kDx[(slot + 3) % 4], n.y + kDy[(slot + 3) % 4]}};
        for (const Point& b : beyond) take = take || (Inside(b.x, b.y) && IsDeadEnd(b.x, b.y));
      }
      if (take) paths.push_back(path);
    }
    path.pop_back();
  }
}

// Stores each cell's kind as the other's link code, which works because kPassage equals
// kLinkPassage and kRoom equals kLinkRoom. The neighbour must lie inside the grid and neither cell
// may be rock.
void CRogueMap::Join(std::int32_t x, std::int32_t y, int slot) {
  Cell& cell = At(x, y);
  Cell& neighbour = At(x + kDx[slot], y + kDy[slot]);
  cell.links[slot] = neighbour.kind;
  neighbour.links[(slot + 2) % 4] = cell.kind;
}

// Settles the open links one pair at a time until none is left, handling dead ends first, then
// adds shortcuts. Expects the connected grid of SplitRect and keeps it connected, since a closing
// that would split it is undone.
bool CRogueMap::SetPass() {
  DigDeadEnds();
  const auto cell_count = static_cast<std::uint32_t>(cells.size());
  for (;;) {
    Point chosen{-1, -1};
    Point first{-1, -1};
    bool dead_end = false;
    for (std::int32_t y = 0; y < rows && chosen.x < 0; ++y) {
      for (std::int32_t x = 0; x < columns; ++x) {
        const Cell& cell = At(x, y);
        bool candidate = false;
        if (cell.kind == kPassage) {
          candidate = std::find(std::begin(cell.links), std::end(cell.links), kLinkOpen) != std::end(cell.links);
        } else if (IsFirstCellOfRoom(x, y)) {
          candidate = CountRoomSides(cell.room, kLinkOpen) > 0;
        }
        if (!candidate) continue;
        // A dead end anywhere goes before the first ordinary candidate, because its last open side
        // has to be kept before another step can close it.
        if (IsDeadEnd(x, y)) {
          chosen = {x, y};
          dead_end = true;
          break;
        }
        if (first.x < 0) first = {x, y};
      }
    }
    if (chosen.x < 0) chosen = first;
    if (chosen.x < 0) break;

    Point work = chosen;
    const Cell& chosen_cell = At(chosen.x, chosen.y);
    if (chosen_cell.kind == kRoom) {
      const Rect& rect = rooms[static_cast<std::size_t>(chosen_cell.room) - 1];
      bool found = false;
      for (std::int32_t y = rect.y; y < rect.y + rect.height && !found; ++y) {
        for (std::int32_t x = rect.x; x < rect.x + rect.width && !found; ++x) {
          const Cell& cell = At(x, y);
          if (std::find(std::begin(cell.links), std::end(cell.links), kLinkOpen) != std::end(cell.links)) {
            work = {x, y};
            found = true;
          }
        }
      }
    }
    Cell& cell = At(work.x, work.y);
    const int slot = static_cast<int>(std::find(std::begin(cell.links), std::end(cell.links), kLinkOpen) -
                                      std::begin(cell.links));
    const Point nb{work.x + kDx[slot], work.y + kDy[slot]};
    Cell& neighbour = At(nb.x, nb.y);
    const int opposite = (slot + 2) % 4;
    // This is the cell's only way out, so it is kept without a draw. The neighbour's side becomes
    // kLinkFromOther, which is passable but counts as shut in the dead-end tests, so the neighbour
    // can still be treated as a dead end and keep a link of its own.
    if (dead_end) {
      cell.links[slot] = neighbour.kind;
      neighbour.links[opposite] = kLinkFromOther;
      continue;
    }
    // Closed on trial first, so that the group count and dead-end tests below see the grid without
    // this link.
    cell.links[slot] = kLinkClosed;
    neighbour.links[opposite] = kLinkClosed;
    if (CountLinks() >= 2) {
      Join(work.x, work.y, slot);
    } else if (IsDeadEnd(work.x, work.y) || IsDeadEnd(nb.x, nb.y)) {
      // A closing that leaves a dead end survives only if both draws agree: with 100 cells that is
      // about 1 in 200 times 1 in 2, or 1 in 400.
      if (RandomNumber() % (2 * cell_count) != 0) Join(work.x, work.y, slot);
      else if (RandomNumber() % 2 == 1) Join(work.x, work.y, slot);
    } else if (RandomNumber() % 2 == 1) {
      Join(work.x, work.y, slot);
    }
  }

  // Neighbours with too long a walk between them get a direct link. On an 8 by 6 grid the limit is
  // 8, so a detour of 9 steps is joined. Distances are measured anew each time, so earlier
  // shortcuts count.
  const std::int32_t m = std::max(columns, rows);
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      if (x <= columns - 2 && At(x, y).kind != kEmpty && At(x + 1, y).kind != kEmpty && Distance(x, y, x + 1, y) > m)
        Join(x, y, 2);
      if (y <= rows - 2 && At(x, y).kind != kEmpty && At(x, y + 1).kind != kEmpty && Distance(x, y, x, y + 1) > m)
        Join(x, y, 3);
    }
  }
  if (CountLinks() != 1) return false;
  for (const Cell& cell : cells)
    for (std::int32_t link : cell.links)
      if (link == kLinkOpen) return false;
  return true;
}

// Takes any two opposite corners, both included, and clips the rectangle to the map.
void CRogueMap::Fill(Point a, Point b, const Tip& tip) {
  const std::int32_t x0 = std::max(std::min(a.x, b.x), 0);
  const std::int32_t x1 = std::min(std::max(a.x, b.x), tile_columns - 1);
  const std::int32_t y0 = std::max(std::min(a.y, b.y), 0);
  const std::int32_t y1 = std::min(std::max(a.y, b.y), tile_rows - 1);
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t x = x0; x <= x1; ++x) tiles[static_cast<std::size_t>(x + y * tile_columns)] = tip;
}

// Gives every column and row a tile size, places rooms and passage points inside their cells, then
// draws floors and corridors. It reads the links, so SetPass comes first. On failure the tile
// members may already be changed.
bool CRogueMap::SetTip(std::int32_t column_size_min, std::int32_t row_size_min, std::int32_t column_size_max,
                       std::int32_t row_size_max, std::int32_t room_tiles_x_min, std::int32_t room_tiles_y_min) {
  if (static_cast<std::int64_t>(columns) * rows <= 0) return false;
  const std::int32_t cmin = std::max(7, column_size_min);
  const std::int32_t rmin = std::max(7, row_size_min);
  const std::int32_t cmax = std::max(column_size_max, cmin);
  const std::int32_t rmax = std::max(row_size_max, rmin);
  // Positions keep 2 tiles clear at each end of a cell, leaving size - 4. The minimum size of 7
  // therefore still leaves 3 tiles, the smallest room span.
  const std::int32_t room_x = std::min(std::max(3, room_tiles_x_min), cmax - 4);
  const std::int32_t room_y = std::min(std::max(3, room_tiles_y_min), rmax - 4);
  // Sizes whose tile map could not be held are refused before any draw.
  if ((static_cast<std::int64_t>(cmax) + 1) * columns * (static_cast<std::int64_t>(rmax) + 1) * rows > kMaxTiles)
    return false;

  std::vector<std::int32_t> width(static_cast<std::size_t>(columns));
  std::vector<std::int32_t> height(static_cast<std::size_t>(rows));
  std::vector<std::int32_t> start_x(width.size());
  std::vector<std::int32_t> start_y(height.size());
  tile_columns = 0;
  // The extra tile after each column is a gutter for corridors. Widths 7 and 9 give starts 0 and
  // 8, gutters at 7 and 17, and 18 tile columns.
  for (std::size_t i = 0; i < width.size(); ++i) {
    width[i] = cmin == cmax ? cmin : Draw(cmin, cmax);
    start_x[i] = tile_columns;
    tile_columns += width[i] + 1;
  }
  tile_rows = 0;
  for (std::size_t j = 0; j < height.size(); ++j) {
    height[j] = rmin == rmax ? rmin : Draw(rmin, rmax);
    start_y[j] = tile_rows;
    tile_rows += height[j] + 1;
  }
  tiles.assign(static_cast<std::size_t>(tile_columns) * static_cast<std::size_t>(tile_rows), Tip{});
  tile_rooms = rooms;

  // A room's edges are drawn again until its span reaches the minimum; a span that never can fails.
  auto draw_span = [](const std::vector<std::int32_t>& size, const std::vector<std::int32_t>& start, std::int32_t from,
                      std::int32_t to, std::int32_t minimum, std::int32_t& low, std::int32_t& high) {
    const auto f = static_cast<std::size_t>(from);
    const auto t = static_cast<std::size_t>(to);
    // The widest span possible for these cells. A single cell of size 9 allows edges from 2 to 6,
    // so at most 5 tiles; a minimum of 6 fails without drawing.
    if ((start[t] + size[t] - 3) - (start[f] + 2) + 1 < minimum) return false;
    for (int redraw = 0; redraw < kMaxTipRedraws; ++redraw) {
      low = start[f] + Draw(2, size[f] - 3);
      high = start[t] + Draw(2, size[t] - 3);
      if (high - low + 1 >= minimum) return true;
    }
    return false;
  };
  // Picks a door position within one cell's stretch of the room's side. The first clamp keeps it
  // off the room's corners, the second off the cell's first tile. With start 8, size 7, low 10 and
  // high 20, a draw of 8 becomes 11.
  auto door = [](std::int32_t start, std::int32_t size, std::int32_t low, std::int32_t high) {
    std::int32_t v = start + Draw(0, size - 1);
    v = std::max(low + 1, std::min(v, high - 1));
    return std::max(start + 1, std::min(v, start + size - 1));
  };

  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      Cell& cell = At(x, y);
      if (cell.kind == kPassage) {
        // The row is drawn before the column; swapping them would change the map a seed gives. All
        // four anchors share the point, so the passage's corridors meet there.
        const std::int32_t ty = start_y[static_cast<std::size_t>(y)] + Draw(2, height[static_cast<std::size_t>(y)] - 3);
        const std::int32_t tx = start_x[static_cast<std::size_t>(x)] + Draw(2, width[static_cast<std::size_t>(x)] - 3);
        for (Point& anchor : cell.anchors) anchor = {tx, ty};
        continue;
      }
      if (!IsFirstCellOfRoom(x, y)) continue;
      const Rect room = rooms[static_cast<std::size_t>(cell.room) - 1];
      std::int32_t left = 0, right = 0, top = 0, bottom = 0;
      if (!draw_span(width, start_x, room.x, room.x + room.width - 1, room_x, left, right)) return false;
      if (!draw_span(height, start_y, room.y, room.y + room.height - 1, room_y, top, bottom)) return false;
      tile_rooms[static_cast<std::size_t>(cell.room) - 1] = {left, top, right - left + 1, bottom - top + 1};
      for (std::int32_t cx = room.x; cx < room.x + room.width; ++cx) {
        const auto c = static_cast<std::size_t>(cx);
        // Anchors lie one tile outside the floor, so corridors start at the room's edge without
        // overwriting it.
        At(cx, room.y).anchors[1] = {door(start_x[c], width[c], left, right), top - 1};
      }
      for (std::int32_t cx = room.x; cx < room.x + room.width; ++cx) {
        const auto c = static_cast<std::size_t>(cx);
        At(cx, room.y + room.height - 1).anchors[3] = {door(start_x[c], width[c], left, right), bottom + 1};
      }
      for (std::int32_t cy = room.y; cy < room.y + room.height; ++cy) {
        const auto c = static_cast<std::size_t>(cy);
        At(room.x, cy).anchors[0] = {left - 1, door(start_y[c], height[c], top, bottom)};
      }
      for (std::int32_t cy = room.y; cy < room.y + room.height; ++cy) {
        const auto c = static_cast<std::size_t>(cy);
        At(room.x + room.width - 1, cy).anchors[2] = {right + 1, door(start_y[c], height[c], top, bottom)};
      }
    }
  }

  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      const Cell& cell = At(x, y);
      const std::int32_t index = x + y * columns;
      if (IsFirstCellOfRoom(x, y)) {
        const Rect& r = tile_rooms[static_cast<std::size_t>(cell.room) - 1];
        // All of the room's tiles, also those over its other cells, carry the index of its first
        // cell.
        Fill({r.x, r.y}, {r.x + r.width - 1, r.y + r.height - 1}, Tip{index, kRoomFloor, cell.room, 1, 0, {0, 0}});
      }
      // Only right and lower links are drawn, so each pair of neighbours is handled once.
      if (cell.links[2] != kLinkClosed && x + 1 < columns && !SameRoom(cell, At(x + 1, y))) {
        const Point a = cell.anchors[2];
        const Point b = At(x + 1, y).anchors[0];
        const std::int32_t g = start_x[static_cast<std::size_t>(x)] + width[static_cast<std::size_t>(x)];
        // Both ends run straight to the gutter, which then joins them. From (4, 3) to (11, 6) with
        // the gutter at 7: row 3 from 4 to 7, row 6 from 7 to 11, column 7 from 3 to 6. Filled
        // last, the gutter stretch belongs to the left cell.
        Fill(a, {g, a.y}, Tip{index, kCorridor, -1, 1, 0, {0, 0}});
        Fill(b, {g, b.y}, Tip{index + 1, kCorridor, -1, 1, 0, {0, 0}});
        Fill({g, a.y}, {g, b.y}, Tip{index, kCorridor, -1, 1, 0, {0, 0}});
      }
      if (cell.links[3] != kLinkClosed && y + 1 < rows && !SameRoom(cell, At(x, y + 1))) {
        const Point a = cell.anchors[3];
        const Point b = At(x, y + 1).anchors[1];
        const std::int32_t g = start_y[static_cast<std::size_t>(y)] + height[static_cast<std::size_t>(y)];
        // The same shape turned: two vertical runs meet in the gutter row below this cell, and
        // that row's stretch belongs to the upper cell.
        Fill(a, {a.x, g}, Tip{index, kCorridor, -1, 1, 0, {0, 0}});
        Fill(b, {b.x, g}, Tip{index + columns, kCorridor, -1, 1, 0, {0, 0}});
        Fill({a.x, g}, {b.x, g}, Tip{index, kCorridor, -1, 1, 0, {0, 0}});
      }
    }
  }
  return true;
}

}  // namespace ROGUE
