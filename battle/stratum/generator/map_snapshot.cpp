// The map snapshot kept with a battle's backup: version 1, the cells, rooms, tiles and tile
// rooms as little-endian words (a tile as 25 bytes, its run-time values written as zero).
#include <cstring>

#include "battle/stratum/generator/rogue_map.h"

namespace ROGUE {

namespace {

// Low byte first on any machine: 0x01020304 is written as 04 03 02 01.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// The conversion keeps the bits, so -1 is written as four ff bytes and Word turns them back into
// -1.
void Put(std::vector<std::uint8_t>& out, std::int32_t value) { Put(out, static_cast<std::uint32_t>(value)); }

void PutRects(std::vector<std::uint8_t>& out, const std::vector<CRogueMap::Rect>& rects) {
  Put(out, static_cast<std::uint32_t>(rects.size()));
  for (const CRogueMap::Rect& r : rects) {
    Put(out, r.x);
    Put(out, r.y);
    Put(out, r.width);
    Put(out, r.height);
  }
}

// Reads front to back. at_ never passes the end, which keeps the subtractions from wrapping, and a
// failed Word or Byte leaves it where it was.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Word(std::int32_t& value) {
    if (bytes_.size() - at_ < 4) return false;
    std::uint32_t v = 0;
    // Widened to unsigned before the shift, since a byte of 128 or more moved up 24 bits would not
    // fit an int.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[at_ + static_cast<std::size_t>(i)]) << (8 * i);
    at_ += 4;
    value = static_cast<std::int32_t>(v);
    return true;
  }
  bool Byte(std::uint8_t& value) {
    if (at_ >= bytes_.size()) return false;
    value = bytes_[at_++];
    return true;
  }
  // Whether `count` records of `size` bytes remain.
  bool Fits(std::int32_t count, std::size_t size) const {
    // Dividing avoids the overflow a multiplication could have: 50 bytes left hold 3 records of
    // 16, so 4 is refused. Callers ask before resizing, so a damaged count cannot allocate for
    // records the input does not hold.
    return count >= 0 && static_cast<std::size_t>(count) <= (bytes_.size() - at_) / size;
  }
  bool Rects(std::vector<CRogueMap::Rect>& rects) {
    std::int32_t count = 0;
    if (!Word(count) || !Fits(count, 16)) return false;
    rects.resize(static_cast<std::size_t>(count));
    for (CRogueMap::Rect& r : rects)
      if (!Word(r.x) || !Word(r.y) || !Word(r.width) || !Word(r.height)) return false;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

// ReadSnapshot takes the same fields in the same order and accepts version 1 alone, so a change of
// layout has to be made on both sides with a new version number.
bool CRogueMap::WriteSnapshot(std::vector<std::uint8_t>& out) const {
  // Its size is known: the suspend save written after every command grows it once, not word by word.
  out.reserve(out.size() + 16 + cells.size() * 60 + 4 + rooms.size() * 16 + 12 + tiles.size() * 25 + 4 +
              tile_rooms.size() * 16);
  Put(out, std::uint32_t{1});
  Put(out, columns);
  Put(out, rows);
  Put(out, static_cast<std::uint32_t>(cells.size()));
  for (const Cell& cell : cells) {
    Put(out, cell.kind);
    Put(out, cell.room);
    Put(out, cell.mark);
    for (std::int32_t link : cell.links) Put(out, link);
    for (const Point& p : cell.anchors) {
      Put(out, p.x);
      Put(out, p.y);
    }
  }
  PutRects(out, rooms);
  Put(out, tile_columns);
  Put(out, tile_rows);
  Put(out, static_cast<std::uint32_t>(tiles.size()));
  for (const Tip& tip : tiles) {
    Put(out, tip.cell);
    Put(out, tip.kind);
    Put(out, tip.room);
    out.push_back(tip.drawn);
    Put(out, tip.radar);
    // These hold the places of the two state values, which the reader skips and sets to 0.
    Put(out, std::uint32_t{0});
    Put(out, std::uint32_t{0});
  }
  PutRects(out, tile_rooms);
  return true;
}

// Returns null on success, else the name of the part that failed. The map may be partly filled by
// then, so restore_map passes a temporary one.
const char* CRogueMap::ReadSnapshot(std::span<const std::uint8_t> bytes, CRogueMap& map) {
  Reader in(bytes);
  std::int32_t version = 0, count = 0;
  if (!in.Word(version) || version != 1) return "version";
  if (!in.Word(map.columns) || !in.Word(map.rows) || !in.Word(count)) return "header";
  // Multiplied in 64 bits: 65536 x 65536 in 32 bits would wrap to 0 and match a count of 0.
  if (map.columns < 0 || map.rows < 0 || static_cast<std::int64_t>(map.columns) * map.rows != count ||
      !in.Fits(count, 60))
    return "cells";
  map.cells.resize(static_cast<std::size_t>(count));
  for (Cell& cell : map.cells) {
    // Fits has shown that 60 bytes per cell remain, so these reads cannot fail and their results
    // are not checked.
    in.Word(cell.kind);
    in.Word(cell.room);
    in.Word(cell.mark);
    for (std::int32_t& link : cell.links) in.Word(link);
    for (Point& p : cell.anchors) {
      in.Word(p.x);
      in.Word(p.y);
    }
  }
  if (!in.Rects(map.rooms)) return "rooms";
  if (!in.Word(map.tile_columns) || !in.Word(map.tile_rows) || !in.Word(count)) return "tile header";
  if (map.tile_columns < 0 || map.tile_rows < 0 || static_cast<std::int64_t>(map.tile_columns) * map.tile_rows != count ||
      count > kMaxTiles || !in.Fits(count, 25))
    return "tiles";
  map.tiles.resize(static_cast<std::size_t>(count));
  for (Tip& tip : map.tiles) {
    std::int32_t radar = 0, skipped = 0;
    in.Word(tip.cell);
    in.Word(tip.kind);
    in.Word(tip.room);
    in.Byte(tip.drawn);
    in.Word(radar);
    in.Word(skipped);
    in.Word(skipped);
    tip.radar = static_cast<std::uint32_t>(radar);
    tip.state[0] = tip.state[1] = 0;
  }
  if (!in.Rects(map.tile_rooms)) return "tile rooms";
  // Bytes left over count as damage too.
  if (!in.AtEnd()) return "length";
  return nullptr;
}

}  // namespace ROGUE
