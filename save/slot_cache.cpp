/*
 * Keeps the in-memory slot table in step with the save files and reads single slots on request. A
 * table load visits each slot once and inflates just the header of its body, while ReadSlotInfo
 * reads the body in full. The table is loaded once and then reused until a caller forces a reload,
 * so code that changes slot files must update the records or force one.
 */
#include "save/slot_cache.h"

#include <cstdlib>
#include <cstring>

#include "save/format/save_body.h"
#include "save/format/little_endian.h"
#include "save/save_files.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/zf_container.h"

namespace velkor::save {
namespace {

// A deflate stream yields its first 212 bytes from far fewer than this many packed bytes.
constexpr uint32_t kHeaderProbeSize = 4096;

bool& TableLoaded() {
  static bool loaded = false;
  return loaded;
}


}  // namespace

SaveSlotTime SlotTimeFromFileTime(uint64_t file_time) {
  return {static_cast<uint32_t>(file_time), static_cast<uint32_t>(file_time >> 32)};
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 2 give 0x100000002.
uint64_t FileTimeFromSlotTime(const SaveSlotTime& time) {
  return (static_cast<uint64_t>(time.high) << 32) | time.low;
}

bool ReadSaveHeader(const wchar_t* body_path, SaveHeader& out) {
  uint32_t size = 0;
  void* file = LoadWholeFile(body_path, &size, kHeaderProbeSize);
  if (!file) return false;
  const auto* bytes = static_cast<const uint8_t*>(file);
  bool read = false;
  // A file shorter than the container header yields 0, which the range check below refuses; that
  // also keeps the subtraction for the input size from wrapping.
  const uint32_t raw_size = size >= kZipHeaderSize ? ReadU32(bytes + 4) : 0;
  if (raw_size >= kSaveHeaderSize + 4 && raw_size <= kMaxSaveBodySize) {
    _CZip zip;
    uint8_t header[kSaveHeaderSize];
    uint32_t produced = 0;
    if (zip.begin_decompress() == Z_OK) {
      zip.set_input(bytes + kZipHeaderSize, size - static_cast<uint32_t>(kZipHeaderSize));
      const int result = zip.flush(header, sizeof header, Z_SYNC_FLUSH, &produced);
      // The stream is usually cut off by the probe size, so its end is not required, only a
      // completely filled header. `out` is untouched on failure.
      if (result >= 0 && produced == sizeof header) {
        std::memcpy(&out, header, sizeof header);
        read = true;
      }
    }
  }
  std::free(file);
  return read;
}

void RefreshSlotInfoCache(bool force) {
  if (force) TableLoaded() = false;
  if (TableLoaded()) return;
  SaveSlotInfoTable& table = save_slot_info_table();
  for (int slot = 0; slot < kSaveSlotCount; ++slot) {
    SaveSlotInfo& info = table[slot];
    // Each record is emptied first, so a slot skipped by any check below does not keep stale data
    // from an earlier load.
    info = SaveSlotInfo{};
    info.header.size = 0;
    info.header.version = 0;
    const std::wstring path = GetSaveFilePath(1, slot, nullptr);
    FileFindData found;
    if (!FindFileInfoW(path.c_str(), &found, nullptr)) continue;
    SaveHeader header;
    if (!ReadSaveHeader(path.c_str(), header) || header.size == 0 || header.filled != 1) continue;
    info.header = header;
    info.time = SlotTimeFromFileTime(found.last_write);
    info.exists = 1;
  }
  TableLoaded() = true;
}

bool ReadSlotInfo(const wchar_t* body_path, SaveSlotInfo& out) {
  out = SaveSlotInfo{};
  FileFindData found;
  if (!body_path || !FindFileInfoW(body_path, &found, nullptr)) return false;
  SaveBody body;
  if (!ReadSaveBody(body_path, body)) return false;
  out.header = body.header;
  out.time = SlotTimeFromFileTime(found.last_write);
  out.exists = 1;
  return true;
}

bool ReadCurrentSlotInfo(int kind, int slot, SaveSlotInfo& out) {
  const std::wstring path = GetSaveFilePath(kind, slot, nullptr);
  if (ReadSaveBodyVersion(path.c_str()) != kSaveBodyVersion) {
    out = SaveSlotInfo{};
    return false;
  }
  return ReadSlotInfo(path.c_str(), out);
}

}  // namespace velkor::save
