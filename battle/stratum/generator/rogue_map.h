#pragma once
// The generated floor: a coarse grid of cells (rooms, passages, rock) with the links between
// neighbouring cells, rendered into the fine tile map that a battle walks on. The same seed
// and parameters always give the same cells, links and tiles.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ROGUE {

class CRogueMap {
 public:
  enum : std::int32_t { kUndecided = 0, kEmpty = 1, kPassage = 2, kRoom = 3 };
  enum : std::int32_t { kWall = 1, kCorridor = 2, kRoomFloor = 3 };
  // Link codes; slots are left, upper, right, lower.
  enum : std::int32_t { kLinkOpen = 0, kLinkPassage = 2, kLinkRoom = 3, kLinkClosed = 9, kLinkFromOther = 10 };

  struct Point {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Point&) const = default;
  };
  struct Cell {
    std::int32_t kind = kUndecided;
    std::int32_t room = 0;
    std::int32_t mark = 0;
    std::int32_t links[4] = {0, 0, 0, 0};
    Point anchors[4] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
  };
  struct Rect {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
  };
  struct Tip {
    std::int32_t cell = -1;
    std::int32_t kind = kWall;
    std::int32_t room = 0;
    std::uint8_t drawn = 0;
    std::uint32_t radar = 0;
    std::int32_t state[2] = {0, 0};
  };

  // Generation steps, in the order the random floor runs them; all draws from the global engine.
  bool SplitRect(std::int32_t rooms_min, std::int32_t rooms_max, std::int32_t columns, std::int32_t rows,
                 std::int32_t room_width_min, std::int32_t room_height_min, std::int32_t room_width_max,
                 std::int32_t room_height_max);
  bool SetPass();
  bool SetTip(std::int32_t column_size_min, std::int32_t row_size_min, std::int32_t column_size_max,
              std::int32_t row_size_max, std::int32_t room_tiles_x_min, std::int32_t room_tiles_y_min);

  // Groups of joined non-empty cells (1 when there are none); rewrites the marks.
  std::int32_t CountLinks();
  bool GetRoomBounds(std::int32_t room, std::int32_t& x0, std::int32_t& y0, std::int32_t& x1, std::int32_t& y1) const;
  bool GetRoomExits(std::int32_t room, std::vector<Point>& exits) const;
  // The cell picture written to the log each time the floor's stage loads.
  void Dump();
  std::vector<std::string> DumpLines();

  // Appends the map's snapshot; always true.
  bool WriteSnapshot(std::vector<std::uint8_t>& out) const;
  // Reads a snapshot into `map` (outside data: every count checked against the bytes and the
  // sizes); null on success, else the part that was wrong, `map` then half filled.
  static const char* ReadSnapshot(std::span<const std::uint8_t> bytes, CRogueMap& map);

  // A wall tile of no room outside the map.
  Tip TileAt(std::int32_t x, std::int32_t y) const;

  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::vector<Cell> cells;
  std::vector<Rect> rooms;
  std::int32_t tile_columns = 0;
  std::int32_t tile_rows = 0;
  std::vector<Tip> tiles;
  std::vector<Rect> tile_rooms;

  // Bounds on bad parameters that legitimate floors never reach.
  static constexpr int kMaxSplitRestarts = 10000;
  static constexpr int kMaxTipRedraws = 100000;
  static constexpr std::int64_t kMaxTiles = std::int64_t{1} << 22;

 private:
  bool Inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < columns && y < rows; }
  Cell& At(std::int32_t x, std::int32_t y) { return cells[static_cast<std::size_t>(x + y * columns)]; }
  const Cell& At(std::int32_t x, std::int32_t y) const { return cells[static_cast<std::size_t>(x + y * columns)]; }
  bool IsFirstCellOfRoom(std::int32_t x, std::int32_t y) const;
  bool SameRoom(const Cell& a, const Cell& b) const { return a.kind == kRoom && b.kind == kRoom && a.room == b.room; }
  // The number of cells it marked.
  std::ptrdiff_t FillLinks(std::int32_t x, std::int32_t y, std::int32_t label);
  void InitPass();
  void DigDeadEnds();
  void CollectDigPaths(std::int32_t x, std::int32_t y, std::int32_t length, bool to_dead_end,
                       std::vector<std::vector<Point>>& paths);
  void FindDigPaths(std::int32_t x, std::int32_t y, std::int32_t length, bool to_dead_end, std::vector<Point> path,
                    std::vector<std::vector<Point>>& paths);
  std::int32_t Distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
  void SpreadDistance(std::int32_t x, std::int32_t y, std::int32_t d);
  std::int32_t CountRoomSides(std::int32_t room, std::int32_t code) const;
  bool IsDeadEndRoom(std::int32_t room) const;
  bool IsDeadEnd(std::int32_t x, std::int32_t y) const;
  void Join(std::int32_t x, std::int32_t y, int slot);
  void Fill(Point a, Point b, const Tip& tip);

  std::vector<Point> touched_;  // the cells the running dig search marked
};

}  // namespace ROGUE
