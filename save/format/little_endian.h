/*
 * Stores 32-bit values as four bytes, least significant first, so 0x01020304 becomes 04 03 02 01
 * whatever the host's byte order; pointers passed in must have four bytes behind them.
 */
#pragma once
// Little-endian words of the save files.
#include <cstdint>
#include <vector>

namespace velkor::save {

inline uint32_t ReadU32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace velkor::save
