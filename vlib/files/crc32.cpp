/*
 * Computes a CRC-32 one byte at a time from a 256-entry table built at compile time; the block
 * form forwards its 128 bytes.
 */
#include "vlib/files/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // For i = 128 the set bit reaches the bottom after seven shifts, so the eighth step leaves
    // 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = make_crc_table();

}  // namespace

std::uint32_t ComputeCrc32(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t ComputeBlockCrc32(std::span<const std::uint8_t, 128> block) {
  return ComputeCrc32(block.data(), block.size());
}
