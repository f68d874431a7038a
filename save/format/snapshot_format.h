#pragma once
// A slot's picture: a BMP with a 132-byte block inserted before its pixels and the pixel offset
// raised by 132, so that any BMP reader still shows it.
//
// Block, little-endian, at 14 + biSize + palette (the palette is 4 << bit count for 8 bits or fewer):
//   0    "VRKF"
//   4    132
//   8    2
//   12   slot (0-110)
//   16   flags: bit 0 the snapshot flag
//   20   label, 108 bytes: at most 106 bytes of code page 932, then zeros
//   128  CRC-32 of bytes 0-127
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor::save {

inline constexpr uint32_t kSnapshotBlockSize = 132;
inline constexpr uint32_t kSnapshotBlockVersion = 2;
inline constexpr size_t kSnapshotLabelLimit = 106;
// The largest snapshot file read: a full-screen 32-bit picture is far below it.
inline constexpr uint32_t kMaxSnapshotFile = 64u << 20;

// The block's offset in a snapshot file, checked against the file's size; false when the
// header's sizes do not fit.
bool LocateSnapshotBlock(const uint8_t* bytes, size_t size, size_t& offset);
// Magic, version, size, slot and CRC of the block at `block` (132 bytes).
bool CheckSnapshotBlock(const uint8_t* block, int slot);
void SealSnapshotBlock(uint8_t* block);

// A BMP file with the block inserted, or empty when the BMP is 54 bytes or shorter or its
// pixel offset lies outside it.
std::vector<uint8_t> InsertSnapshotBlock(const uint8_t* bmp, size_t size, int slot, bool flag,
                                         const char* label);

struct SnapshotContents {
  std::vector<uint8_t> bmp;  // the plain BMP, block removed
  bool flag = false;
  std::string label;  // cleaned for display
};
// Reads a snapshot file's bytes for `slot`; false when there is no valid block.
bool ParseSnapshotFile(const uint8_t* bytes, size_t size, int slot, SnapshotContents& out);

}  // namespace velkor::save
