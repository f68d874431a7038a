/*
 * Builds record-table files in memory, copying the records byte for byte as they lie in memory.
 */
#include "tests/support/fld_file.h"

namespace test_support {

std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string FldFile(const void* records, size_t record_size, size_t count) {
  const std::string body(static_cast<const char*>(records), record_size * count);
  // The size includes the 16-byte header: two records of 8 bytes give 32.
  return "FLD1" + U32(static_cast<uint32_t>(16 + body.size())) + U32(static_cast<uint32_t>(record_size)) +
         U32(static_cast<uint32_t>(count)) + body;
}

}  // namespace test_support
