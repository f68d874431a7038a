#include "app/overlay/cursor_set.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/settings/settings.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

namespace {

int32_t ReadInt32(const uint8_t* bytes) {
  return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                              uint32_t{bytes[3]} << 24);
}

std::string ReadText(const uint8_t* bytes, size_t capacity) {
  const char* text = reinterpret_cast<const char*>(bytes);
  return std::string(text, strnlen(text, capacity));
}

}  // namespace

// Cursor record, 360 bytes, little-endian, records back to back without a header:
//   0   char[64]   display name, NUL-terminated
//   64  char[32]   image file name, NUL-terminated
//   96  int32      cell width
//   100 int32      cell height
//   104 16 x {int32 x, int32 y}                 hot spot per shape
//   232 16 x {int32 frames, int32 milliseconds} animation per shape
std::vector<CursorRecord> ParseCursorRecords(const uint8_t* data, size_t size) {
  std::vector<CursorRecord> records;
  if (data == nullptr) return records;
  const size_t count = size / kCursorRecordSize;
  records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* bytes = data + i * kCursorRecordSize;
    CursorRecord record;
    record.name = ReadText(bytes, 64);
    record.imageName = ReadText(bytes + 64, 32);
    record.cellWidth = ReadInt32(bytes + 96);
    record.cellHeight = ReadInt32(bytes + 100);
    for (int shape = 0; shape < kCursorShapeCount; ++shape) {
      record.hotSpots[shape] = {ReadInt32(bytes + 104 + shape * 8), ReadInt32(bytes + 108 + shape * 8)};
      record.animations[shape] = {ReadInt32(bytes + 232 + shape * 8), ReadInt32(bytes + 236 + shape * 8)};
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::vector<CursorRecord>& CursorTable() {
  static std::vector<CursorRecord> table;
  return table;
}

void LoadCursorSet() {
  uint32_t size = 0;
  void* data = LoadWholeFile(GetResourcePathA(4, "mainCursor.dat"), &size, 0);
  if (data == nullptr) return;
  CursorTable() = ParseCursorRecords(static_cast<const uint8_t*>(data), size);
  std::free(data);
  const int count = static_cast<int>(CursorTable().size());
  if (count > 0) CursorImage = std::clamp(CursorImage, 0, count - 1);
}

const CursorRecord* CurrentCursorRecord() {
  const std::vector<CursorRecord>& table = CursorTable();
  if (table.empty()) return nullptr;
  // The settings page and the registry may hold any number; the last set stands for larger ones.
  const int index = std::clamp(CursorImage, 0, static_cast<int>(table.size()) - 1);
  return &table[static_cast<size_t>(index)];
}
