#pragma once
// The cursor sets of "mainCursor.dat": per set a display name, an image of cells (one row per
// shape, one column per animation frame), the cell size, and per shape a hot spot and an
// animation (frame count and frame duration).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kCursorShapeCount = 16;
inline constexpr size_t kCursorRecordSize = 360;

struct CursorRecord {
  std::string name;       // display name, code page 932
  std::string imageName;  // image resource (kind 0x11); "*..." selects the system cursor
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  struct HotSpot {
    int32_t x = 0, y = 0;
  };
  struct Animation {
    int32_t frames = 0;
    int32_t milliseconds = 0;
  };
  std::array<HotSpot, kCursorShapeCount> hotSpots{};
  std::array<Animation, kCursorShapeCount> animations{};

  bool UsesSystemCursor() const { return !imageName.empty() && imageName[0] == '*'; }
};

// The records of a cursor file; a trailing part shorter than a record is ignored.
std::vector<CursorRecord> ParseCursorRecords(const uint8_t* data, size_t size);

// The loaded table (empty without a cursor file).
std::vector<CursorRecord>& CursorTable();
// Reads "mainCursor.dat" (data folder) whole into the table; when it holds records,
// "CursorImage" is clamped to them. A missing file leaves the table empty.
void LoadCursorSet();
// The record of the current set (`CursorImage`), or null while the table is empty.
const CursorRecord* CurrentCursorRecord();
