/*
 * Measures, queries and prints the coarse cell grid and the tile map made from it. Two searches
 * follow the links, one marking joined groups and one marking step counts; both use the cells'
 * mark field as scratch space, so marks last only until the next search. The dead-end tests add up
 * shut sides and steer which links the pass step keeps. The remaining methods read a generated
 * floor: room bounds come from the tiles, exits from links and anchors, and the text picture from
 * cells and links.
 */
#include "battle/stratum/generator/rogue_map.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "vlib/log.h"

namespace ROGUE {

namespace {

// Indexed by link slot, so the slot facing back from a neighbour is (slot + 2) % 4.
constexpr std::int32_t kDx[4] = {-1, 0, 1, 0};
constexpr std::int32_t kDy[4] = {0, -1, 0, 1};
// The searches visit left, right, upper, lower.
constexpr int kSearchOrder[4] = {0, 2, 1, 3};

// Undecided links count as open, so the searches also work before any link has been settled.
bool Open(std::int32_t code) { return code != CRogueMap::kLinkClosed; }

// Appends exactly three digits to keep the picture's columns aligned: 7 gives 007 and 1234 gives
// 234.
void PutNumber(std::string& line, std::int32_t number) {
  const auto n = static_cast<std::uint32_t>(number);
  line += static_cast<char>('0' + n / 100 % 10);
  line += static_cast<char>('0' + n / 10 % 10);
  line += static_cast<char>('0' + n % 10);
}

}  // namespace

// Room numbers start at 1 while rooms is indexed from 0. Only a room's upper left cell passes,
// which lets a scan of the grid handle the room once.
bool CRogueMap::IsFirstCellOfRoom(std::int32_t x, std::int32_t y) const {
  const Cell& cell = At(x, y);
  if (cell.kind != kRoom || cell.room < 1 || static_cast<std::size_t>(cell.room) > rooms.size()) return false;
  const Rect& rect = rooms[static_cast<std::size_t>(cell.room) - 1];
  return rect.x == x && rect.y == y;
}

std::int32_t CRogueMap::CountLinks() {
  for (Cell& cell : cells) cell.mark = 0;
  const auto non_empty = std::count_if(cells.begin(), cells.end(), [](const Cell& cell) { return cell.kind != kEmpty; });
  std::ptrdiff_t marked = 0;
  std::int32_t label = 1;
  for (std::int32_t y = 0; y < rows; ++y) {
    for (std::int32_t x = 0; x < columns; ++x) {
      if (At(x, y).kind == kEmpty || At(x, y).mark != 0) continue;
      marked += FillLinks(x, y, label);
      // The label rises only while unmarked cells remain, so it ends as the group count. Groups of
      // 3 and 2 cells give 3 of 5 marked and label 2, then 5 of 5 and still label 2.
      if (marked < non_empty) ++label;
    }
  }
  return label;
}

std::ptrdiff_t CRogueMap::FillLinks(std::int32_t x, std::int32_t y, std::int32_t label) {
  std::ptrdiff_t marked = 0;
  // Explicit stack: a large grid must not exhaust the call stack.
  std::vector<Point> stack{{x, y}};
  while (!stack.empty()) {
    const Point p = stack.back();
    stack.pop_back();
    Cell& cell = At(p.x, p.y);
    // Several neighbours can push the same cell before it is popped; this test keeps it from being
    // counted twice.
    if (cell.kind == kEmpty || cell.mark != 0) continue;
    cell.mark = label;
    ++marked;
    // Pushed in reverse, because the stack pops the last entry first.
    for (int i = 3; i >= 0; --i) {
      const int slot = kSearchOrder[i];
      const Point q{p.x + kDx[slot], p.y + kDy[slot]};
      if (Open(cell.links[slot]) && Inside(q.x, q.y)) stack.push_back(q);
    }
  }
  return marked;
}

std::int32_t CRogueMap::Distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // A cell the spread does not reach keeps INT_MAX, so an unreachable target compares as farther
  // than any grid size.
  for (Cell& cell : cells) cell.mark = INT_MAX;
  SpreadDistance(x1, y1, 0);
  return At(x2, y2).mark;
}

// Breadth first: every mark ends at its step count as the depth-first spread leaves it, without
// the depth-first spread's repeated visits on open grids.
void CRogueMap::SpreadDistance(std::int32_t x, std::int32_t y, std::int32_t d) {
  if (At(x, y).kind == kEmpty || d >= At(x, y).mark) return;
  At(x, y).mark = d;
  std::vector<Point> queue{{x, y}};
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const Point p = queue[head];
    const Cell& cell = At(p.x, p.y);
    for (int slot : kSearchOrder) {
      const Point q{p.x + kDx[slot], p.y + kDy[slot]};
      if (!Open(cell.links[slot]) || !Inside(q.x, q.y)) continue;
      Cell& next = At(q.x, q.y);
      if (next.kind == kEmpty || cell.mark + 1 >= next.mark) continue;
      next.mark = cell.mark + 1;
      queue.push_back(q);
    }
  }
}

// Counts sides, not cells. A side between two cells of the same room is seen from both of them.
std::int32_t CRogueMap::CountRoomSides(std::int32_t room, std::int32_t code) const {
  if (room < 1 || static_cast<std::size_t>(room) > rooms.size()) return -1;
  const Rect& rect = rooms[static_cast<std::size_t>(room) - 1];
  std::int32_t count = 0;
  for (std::int32_t y = rect.y; y < rect.y + rect.height; ++y)
    for (std::int32_t x = rect.x; x < rect.x + rect.width; ++x)
      for (std::int32_t link : At(x, y).links) count += link == code ? 1 : 0;
  return count;
}

bool CRogueMap::IsDeadEndRoom(std::int32_t room) const {
  if (room < 1 || static_cast<std::size_t>(room) > rooms.size()) return false;
  const Rect& rect = rooms[static_cast<std::size_t>(room) - 1];
  // The outline has 2 * (width + height) sides, and a dead end has all but one of them shut. A 2
  // by 3 room has 10, so it needs 9. Links made from the other side count as shut.
  return CountRoomSides(room, kLinkClosed) + CountRoomSides(room, kLinkFromOther) ==
         2 * (rect.width + rect.height) - 1;
}

bool CRogueMap::IsDeadEnd(std::int32_t x, std::int32_t y) const {
  const Cell& cell = At(x, y);
  if (cell.kind == kPassage) {
    int closed = 0;
    for (std::int32_t link : cell.links) closed += (link == kLinkClosed || link == kLinkFromOther) ? 1 : 0;
    return closed == 3;
  }
  if (cell.kind == kRoom) return IsDeadEndRoom(cell.room);
  return false;
}

// The bounds are inclusive tile positions, and stay unwritten when no tile carries the room
// number.
bool CRogueMap::GetRoomBounds(std::int32_t room, std::int32_t& x0, std::int32_t& y0, std::int32_t& x1,
                              std::int32_t& y1) const {
  bool found = false;
  for (std::int32_t y = 0; y < tile_rows; ++y) {
    for (std::int32_t x = 0; x < tile_columns; ++x) {
      if (tiles[static_cast<std::size_t>(x + y * tile_columns)].room != room) continue;
      if (!found) {
        x0 = x1 = x;
        y0 = y1 = y;
        found = true;
      } else {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  return found;
}

bool CRogueMap::GetRoomExits(std::int32_t room, std::vector<Point>& exits) const {
  if (room < 1 || static_cast<std::size_t>(room) > rooms.size()) return false;
  const Rect& rect = rooms[static_cast<std::size_t>(room) - 1];
  auto passable = [](std::int32_t code) {
    return code == kLinkPassage || code == kLinkRoom || code == kLinkFromOther;
  };
  // Tests only the side facing out of the room, so kLinkRoom here leads to a different room.
  auto take = [&](std::int32_t x, std::int32_t y, int slot) {
    if (!Inside(x, y)) return;
    const Cell& cell = At(x, y);
    if (passable(cell.links[slot])) exits.push_back(cell.anchors[slot]);
  };
  // A restored room may lie partly outside the grid: only its cells inside are walked, and its
  // far edges are summed wide.
  const std::int64_t right = std::int64_t{rect.x} + rect.width - 1;
  const std::int64_t bottom = std::int64_t{rect.y} + rect.height - 1;
  auto edge = [](std::int64_t value) {
    // With x at 2147483647 and width 2 the far edge is 2147483648; it is clamped back to
    // 2147483647, which Inside then rejects.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  };
  const std::int32_t x_end = edge(std::min<std::int64_t>(right, std::int64_t{columns} - 1));
  const std::int32_t y_end = edge(std::min<std::int64_t>(bottom, std::int64_t{rows} - 1));
  for (std::int32_t x = std::max(rect.x, 0); x <= x_end; ++x) {
    take(x, rect.y, 1);
    take(x, edge(bottom), 3);
  }
  for (std::int32_t y = std::max(rect.y, 0); y <= y_end; ++y) {
    take(rect.x, y, 0);
    take(edge(right), y, 2);
  }
  return !exits.empty();
}

CRogueMap::Tip CRogueMap::TileAt(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= tile_columns || y >= tile_rows) return Tip{-1, kWall, -1, 0, 0, {0, 0}};
  return tiles[static_cast<std::size_t>(x + y * tile_columns)];
}

std::vector<std::string> CRogueMap::DumpLines() {
  std::vector<std::string> lines;
  if (cells.empty() || columns <= 0 || rows <= 0) return lines;
  const std::string dashes = "---------------------------------";
  char text[32];
  lines.push_back(dashes);
  std::snprintf(text, sizeof text, "room: %d", static_cast<int>(rooms.size()));
  lines.emplace_back(text);
  // This rewrites the marks of the cells, which is why dumping is not const.
  std::snprintf(text, sizeof text, "rink: %d", static_cast<int>(CountLinks()));
  lines.emplace_back(text);
  lines.emplace_back();
  for (std::int32_t y = 0; y < rows; ++y) {
    std::string first;
    std::string second;
    for (std::int32_t x = 0; x < columns; ++x) {
      const Cell& cell = At(x, y);
      if (cell.kind == kEmpty) first += "   ";
      else if (cell.kind == kPassage) first += "-+-";
      else if (cell.kind == kRoom) PutNumber(first, cell.room);
      else first += "\\\\\\";
      if (x == columns - 1) {
        first += "   ";
      } else {
        const Cell& right = At(x + 1, y);
        // A room's number is repeated across the gap between its cells, so a wide room prints as
        // one solid block.
        if (SameRoom(cell, right)) {
          PutNumber(first, cell.room);
        } else {
          // Each cell draws its own half of the link and the middle needs both: two joined
          // passages print as -+----+-, while a link open only from the left leaves the last two
          // places blank.
          const bool mine = Open(cell.links[2]);
          const bool theirs = Open(right.links[0]);
          first += mine ? '-' : ' ';
          first += mine && theirs ? '-' : ' ';
          first += theirs ? '-' : ' ';
        }
      }
      if (y == rows - 1) {
        second += "   ";
      } else {
        const Cell& below = At(x, y + 1);
        if (SameRoom(cell, below)) {
          PutNumber(second, cell.room);
        } else {
          const bool mine = Open(cell.links[3]);
          const bool theirs = Open(below.links[1]);
          second += ' ';
          second += mine && theirs ? '|' : mine ? '\'' : theirs ? ',' : ' ';
          second += ' ';
        }
      }
      // Rooms are rectangles, so if the diagonal cell is in the same room, the corner between the
      // four cells is too.
      if (x < columns - 1 && y < rows - 1 && SameRoom(cell, At(x + 1, y + 1))) PutNumber(second, cell.room);
      else second += "   ";
    }
    lines.push_back(std::move(first));
    lines.push_back(std::move(second));
  }
  lines.emplace_back();
  lines.push_back(dashes);
  return lines;
}

void CRogueMap::Dump() {
  for (const std::string& line : DumpLines()) LogPrintf("%s", line.c_str());
}

}  // namespace ROGUE
