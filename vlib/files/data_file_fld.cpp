/*
 * Finds the fixed-size records inside a table file. load_table turns the name into a path and
 * loads the file, image_from_block takes over the block, and check_header, when a header is
 * expected, works out where the records start and how many are usable. The record range points
 * into the block that the same image owns, so it lasts only as long as that block. Header findings
 * go to the log and at worst leave the record pointers null.
 */
#include "vlib/files/data_file_fld.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/codepage/codepage.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

namespace velkor::fld_detail {

namespace {

constexpr int kDataResourceKind = 4;  // "data\%s" ".dat"
constexpr uint64_t kVersion0HeaderSize = 8;
constexpr uint64_t kVersion1HeaderSize = 16;

// Assembled byte by byte, so neither the alignment of the address nor the host's byte order
// matters.
uint32_t ReadU32(const std::byte* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

bool HasMagic(const std::byte* at, const char (&magic)[5]) {
  return std::memcmp(at, magic, 4) == 0;
}

// One diagnostic of the FLD checks on the log stream, written as a single piece.
class FldLogLine {
 public:
  explicit FldLogLine(const char* severity) { text_ << "vlib\\vdlFLD(" << -1 << severity; }
  template <class T>
  FldLogLine& operator<<(const T& part) {
    text_ << part;
    return *this;
  }
  // The temporary made by Error() or Warning() dies at the end of the full statement, after its
  // last part is appended, and only then is the line written.
  ~FldLogLine() { GetLogStream() << text_.str() << velkor::LOG::log_endl; }

 private:
  std::ostringstream text_;
};

FldLogLine Error() { return FldLogLine("): error: "); }
FldLogLine Warning() { return FldLogLine("): warning: "); }

}  // namespace

// File layout (all numbers little-endian, unsigned 32-bit):
//   version 0: 0 magic "FLD0" | 4 file size, header included | 8 records
//   version 1: 0 magic "FLD1" | 4 file size, header included | 8 element size (bytes per
//              record) | 12 element count | 16 records
// Bytes after the last whole record are ignored.
header_check_t check_header(std::byte* first, std::byte* end, const char* name,
                            uint32_t record_size) {
  const char* table = name ? name : "";
  const uint64_t size = (first && end > first) ? static_cast<uint64_t>(end - first) : 0;
  if (size < kVersion0HeaderSize) {
    Error() << "unknown file format. " << table;
    return {};
  }
  // Both versions keep the file size at offset 4, so it can be checked before the magic is known.
  const uint32_t recorded_size = ReadU32(first + 4);
  if (recorded_size != size) {
    Error() << "file size." << " read size:" << static_cast<int32_t>(size)
            << " wrote size:" << recorded_size << ' ' << table;
    return {};
  }
  // Must come before the divisions by the record size below.
  if (record_size == 0) {
    Error() << "element size." << " request size:" << record_size << ' ' << table;
    return {};
  }
  if (HasMagic(first, "FLD0")) {
    return {first + kVersion0HeaderSize,
            static_cast<int64_t>((size - kVersion0HeaderSize) / record_size)};
  }
  if (!HasMagic(first, "FLD1")) {
    Error() << "unknown file version. " << table;
    return {};
  }
  // The eight-byte check above does not cover the fields at offsets 8 and 12.
  if (size < kVersion1HeaderSize) {
    Error() << "header size." << " read size:" << static_cast<int32_t>(size)
            << " header size:" << kVersion1HeaderSize << ' ' << table;
    return {};
  }
  const uint32_t element_size = ReadU32(first + 8);
  const uint32_t element_count = ReadU32(first + 12);
  // The division rounds down: a 100-byte file has 84 bytes after this header, which gives 2
  // records of 40 bytes.
  header_check_t result{first + kVersion1HeaderSize,
                        static_cast<int64_t>((size - kVersion1HeaderSize) / record_size)};
  if (element_size != record_size && result.count != 0) {
    Error() << "element size." << " request size:" << record_size
            << " recorded size:" << element_size << ' ' << table;
    // Null records reject the table, yet the count comparison below still runs and can log its own
    // warning.
    result.records = nullptr;
  }
  // The header's count is taken as signed; the smaller count wins, so a header can only
  // shorten the record range, never stretch it past the bytes present.
  const int64_t recorded_count = static_cast<int32_t>(element_count);
  if (recorded_count != result.count) {
    Warning() << "element count." << " read count:" << result.count
              << " recorded count:" << recorded_count << ' ' << table;
    // With 2 records present, a recorded 5 leaves 2 and a recorded 1 gives 1; 0xFFFFFFFF reads as
    // -1, which image_from_block treats as no records.
    result.count = std::min(result.count, recorded_count);
  }
  return result;
}

table_image_t image_from_block(local_block_t block, uint32_t size, const char* name,
                               bool with_header, uint32_t record_size) {
  table_image_t image;
  image.block = std::move(block);
  if (!image.block || size == 0) return image;
  std::byte* bytes = static_cast<std::byte*>(image.block.get());
  header_check_t found;
  if (with_header) {
    found = check_header(bytes, bytes + size, name, record_size);
  } else if (record_size != 0) {
    found = {bytes, size / record_size};
  }
  if (found.records && found.count > 0) {
    image.first = found.records;
    image.end = found.records + static_cast<uint64_t>(found.count) * record_size;
  }
  return image;
}

table_image_t load_table(const char* name, bool with_header, uint32_t record_size) {
  const char* path = GetResourcePathA(kDataResourceKind, name ? name : "");
  std::wstring wide_path;
  platform::codepage::to_wide(path ? path : "", platform::codepage::kAnsi, wide_path);
  uint32_t size = 0;
  local_block_t block(LoadWholeFile(wide_path.c_str(), &size, 0));
  return image_from_block(std::move(block), size, name, with_header, record_size);
}

}  // namespace velkor::fld_detail
