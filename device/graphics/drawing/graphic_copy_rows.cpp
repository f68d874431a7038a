#include "device/graphics/drawing/graphic_copy_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velkor::graphic {

void copy_rows(void* dest, const void* src, size_t rows, size_t destPitch, size_t srcPitch,
               size_t rowBytes) {
  if (dest == src || rows == 0) return;
  auto* to = static_cast<uint8_t*>(dest);
  const auto* from = static_cast<const uint8_t*>(src);
  if (destPitch == srcPitch && srcPitch == rowBytes) {
    std::memcpy(to, from, rows * rowBytes);
    return;
  }
  const size_t copied = std::min({rowBytes, destPitch, srcPitch});
  // The zero fill never runs past the destination row, even for a caller that breaks the rule.
  const size_t filled = std::min(rowBytes, destPitch);
  for (size_t row = 0; row < rows; ++row) {
    std::memcpy(to + row * destPitch, from + row * srcPitch, copied);
    if (copied < filled) std::memset(to + row * destPitch + copied, 0, filled - copied);
  }
}

}  // namespace velkor::graphic
