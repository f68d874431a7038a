/*
 * Splices a checksummed block of slot data into a BMP just before its pixels, and takes it out
 * again. InsertSnapshotBlock fills the block, seals it and raises the pixel offset.
 * ParseSnapshotFile finds the block from the info header and palette size, checks it against the
 * expected slot, cleans its label and rebuilds the plain picture.
 */
#include "save/format/snapshot_format.h"

#include <cstring>

#include "save/format/little_endian.h"
#include "save/format/snapshot_label.h"
#include "vlib/files/crc32.h"

namespace velkor::save {
namespace {

constexpr size_t kBmpHeaderSize = 54;
constexpr size_t kFileSizeField = 2;
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kInfoHeaderOffset = 14;
constexpr size_t kLabelOffset = 20;
constexpr size_t kLabelField = 108;

}  // namespace

bool LocateSnapshotBlock(const uint8_t* bytes, size_t size, size_t& offset) {
  if (!bytes || size <= kBmpHeaderSize) return false;
  const uint32_t info_size = ReadU32(bytes + kInfoHeaderOffset);
  const uint16_t bit_count = static_cast<uint16_t>(bytes[28] | (bytes[29] << 8));
  if (info_size < 40 || info_size > size) return false;
  if (bit_count == 0 || bit_count > 32) return false;
  // The palette is taken at full size for 8 bits or fewer. With a 40-byte info header, an 8-bit
  // picture has 4 << 8 = 1024 palette bytes and its block at 14 + 40 + 1024 = 1078; a 24-bit
  // picture has its block at 54.
  const uint64_t palette = bit_count <= 8 ? 4ull << bit_count : 0;
  const uint64_t at = kInfoHeaderOffset + static_cast<uint64_t>(info_size) + palette;
  if (at + kSnapshotBlockSize > size) return false;
  offset = static_cast<size_t>(at);
  return true;
}

// The slot is part of the test, so a picture sealed for slot 3 is refused when read for slot 5.
bool CheckSnapshotBlock(const uint8_t* block, int slot) {
  return std::memcmp(block, "VRKF", 4) == 0 && ReadU32(block + 8) == kSnapshotBlockVersion &&
         ReadU32(block + 4) == kSnapshotBlockSize && ReadU32(block + 12) == static_cast<uint32_t>(slot) &&
         ReadU32(block + 128) == ComputeCrc32(block, 128);
}

// Must run after the last change to bytes 0 to 127; a later change makes CheckSnapshotBlock refuse
// the block.
void SealSnapshotBlock(uint8_t* block) { WriteU32(block + 128, ComputeCrc32(block, 128)); }

std::vector<uint8_t> InsertSnapshotBlock(const uint8_t* bmp, size_t size, int slot, bool flag, const char* label) {
  if (!bmp || size <= kBmpHeaderSize) return {};
  const uint32_t pixels = ReadU32(bmp + kPixelOffsetField);
  if (pixels < kBmpHeaderSize || pixels > size) return {};
  uint8_t block[kSnapshotBlockSize] = {};
  std::memcpy(block, "VRKF", 4);
  WriteU32(block + 4, kSnapshotBlockSize);
  WriteU32(block + 8, kSnapshotBlockVersion);
  WriteU32(block + 12, static_cast<uint32_t>(slot));
  WriteU32(block + 16, flag ? 1u : 0u);
  // The block starts zeroed and at most 106 of the field's 108 bytes are filled, so at least two
  // zeros end the text.
  if (label) std::strncpy(reinterpret_cast<char*>(block + kLabelOffset), label, kSnapshotLabelLimit);
  SealSnapshotBlock(block);
  std::vector<uint8_t> out;
  out.reserve(size + kSnapshotBlockSize);
  out.insert(out.end(), bmp, bmp + pixels);
  out.insert(out.end(), block, block + kSnapshotBlockSize);
  out.insert(out.end(), bmp + pixels, bmp + size);
  WriteU32(out.data() + kPixelOffsetField, pixels + kSnapshotBlockSize);
  // The file header's size grows with the block, so that the picture stays a valid BMP.
  if (ReadU32(bmp + kFileSizeField) == size) WriteU32(out.data() + kFileSizeField, static_cast<uint32_t>(out.size()));
  return out;
}

bool ParseSnapshotFile(const uint8_t* bytes, size_t size, int slot, SnapshotContents& out) {
  out = SnapshotContents{};
  size_t at = 0;
  if (!LocateSnapshotBlock(bytes, size, at) || !CheckSnapshotBlock(bytes + at, slot)) return false;
  const uint32_t pixels = ReadU32(bytes + kPixelOffsetField);
  // The offset must cover the headers and the block, 54 + 132 = 186, so that the subtraction below
  // leaves at least 54 and cannot wrap.
  if (pixels < kSnapshotBlockSize + kBmpHeaderSize || pixels > size) return false;
  const char* label = reinterpret_cast<const char*>(bytes + at + kLabelOffset);
  const void* end = std::memchr(label, 0, kLabelField);
  out.label = CleanSnapshotLabel(
      std::string(label, end ? static_cast<const char*>(end) - label : kLabelField).c_str());
  out.flag = (ReadU32(bytes + at + 16) & 1) != 0;
  const uint32_t plain = pixels - kSnapshotBlockSize;
  out.bmp.reserve(size - kSnapshotBlockSize);
  // Leaves out the 132 bytes directly before the pixels, where insertion put them; the located
  // offset serves only to read the block.
  out.bmp.insert(out.bmp.end(), bytes, bytes + plain);
  out.bmp.insert(out.bmp.end(), bytes + pixels, bytes + size);
  WriteU32(out.bmp.data() + kPixelOffsetField, plain);
  if (ReadU32(bytes + kFileSizeField) == size) WriteU32(out.bmp.data() + kFileSizeField, static_cast<uint32_t>(out.bmp.size()));
  return true;
}

}  // namespace velkor::save
