#include "tests/support/heap_in_use.h"

#include <malloc.h>

// Present only when AddressSanitizer's run-time is linked in, whose heap the C library does not
// see.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace test_support {

std::size_t HeapBytesInUse() {
  if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace test_support
