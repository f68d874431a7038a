// Archive images: the header checks, the index inflation and walk, the name decoding, the
// merge into a tree, lookups and reads of the files' data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vlib/log.h"
#include "vlib/files/pak_archive.h"
#include "vlib/files/zf_container.h"

namespace {

std::string Le(uint32_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// Random bytes rarely form a deflate stream, so odd first bytes describe an archive whose index
// is given raw: 4 bytes root count, 2 bytes index length, the index, then the data area.
std::string ArchiveAroundRawIndex(const uint8_t* data, size_t size) {
  if (size < 7) return {};
  const uint32_t root_count = data[1] | (data[2] << 8) | (data[3] << 16) | (uint32_t{data[4]} << 24);
  size_t index_size = data[5] | (data[6] << 8);
  data += 7;
  size -= 7;
  if (index_size > size) index_size = size;
  uint32_t packed_size = 0;
  void* block = ByteToZip(data, index_size, 1, &packed_size);
  if (!block) return {};
  const std::string packed(static_cast<const char*>(block) + kZipHeaderSize, packed_size - kZipHeaderSize);
  std::free(block);
  const uint16_t version_minor = root_count & 0x80000000u ? 0 : 1;
  return std::string("PAK", 4) + Le(16, 2) + Le(0, 2) + Le(version_minor, 2) + Le(0, 2) + Le(0, 4) +
         Le(24, 4) + Le(0, 4) + Le(root_count & 0x7FFFFFFFu, 4) +
         Le(static_cast<uint32_t>(index_size), 4) + Le(static_cast<uint32_t>(packed.size()), 4) +
         Le(0, 4) + packed +
         std::string(reinterpret_cast<const char*>(data) + index_size, size - index_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  if (size == 0) return 0;
  if (data[0] & 1) {
    const std::string image = ArchiveAroundRawIndex(data, size);
    InspectArchiveImage(reinterpret_cast<const uint8_t*>(image.data()), image.size());
  } else {
    InspectArchiveImage(data + 1, size - 1);
  }
  return 0;
}
