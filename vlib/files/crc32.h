#pragma once
// The standard CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value all ones,
// final complement); the save-slot header stores and checks it over its 128-byte block.
#include <cstddef>
#include <cstdint>
#include <span>

std::uint32_t ComputeCrc32(const void* data, std::size_t length);

std::uint32_t ComputeBlockCrc32(std::span<const std::uint8_t, 128> block);
