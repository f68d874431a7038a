#pragma once
// Little-endian fields read from a span whose size the caller has already checked.
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::image {

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

inline void WriteU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
  WriteU16(p, v);
  WriteU16(p + 2, v >> 16);
}

// printf-style error text; always returns false so that readers can `return Fail(...)`.
template <class... Args>
bool Fail(std::string& error, const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  error = text;
  return false;
}
inline bool Fail(std::string& error, const char* text) {
  error = text;
  return false;
}

}  // namespace platform::image
