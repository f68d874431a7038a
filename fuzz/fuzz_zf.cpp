// ZF containers: any block must unpack or fail cleanly, and any bytes must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vlib/log.h"
#include "vlib/files/zf_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  uint32_t raw_size = 0;
  std::free(ZipToByte(data, size, &raw_size));

  uint32_t block_size = 0;
  void* block = ByteToZip(data, size, static_cast<int>(size % 10) - 1, &block_size);
  if (!block) std::abort();
  void* raw = ZipToByte(block, block_size, &raw_size);
  if (!raw || raw_size != size || (size && std::memcmp(raw, data, size) != 0)) std::abort();
  std::free(raw);
  std::free(block);
  return 0;
}
