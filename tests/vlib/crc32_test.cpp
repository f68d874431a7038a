/*
 * Checks the CRC-32 functions against fixed values, for text of a given length and for blocks of
 * exactly 128 bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "vlib/files/crc32.h"

TEST(Crc32, StandardCheckValue) {
  EXPECT_EQ(ComputeCrc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(ComputeCrc32("", 0), 0u);
}

TEST(Crc32, BlockCrcCoversExactly128Bytes) {
  std::array<std::uint8_t, 129> bytes{};
  EXPECT_EQ(ComputeBlockCrc32(std::span<const std::uint8_t, 128>(bytes.data(), 128)), 0xC2A8FA9Du);

  for (int i = 0; i < 128; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  bytes[128] = 0xFF;  // the byte behind the block changes nothing
  EXPECT_EQ(ComputeBlockCrc32(std::span<const std::uint8_t, 128>(bytes.data(), 128)), 0x24650D57u);
}

TEST(Crc32, SingleBitChangeIsDetected) {
  std::array<std::uint8_t, 128> block{};
  const std::uint32_t clean = ComputeBlockCrc32(block);
  // Flips the lowest bit of the last byte, so a loop that stopped one byte early would be noticed.
  block[127] ^= 0x01;
  EXPECT_NE(ComputeBlockCrc32(block), clean);
}
