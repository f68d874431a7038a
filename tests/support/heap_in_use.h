#pragma once
// The bytes the program's heap holds in use now, for tests that a path repeated many times
// keeps nothing: AddressSanitizer's count in a sanitized build, the C library's otherwise.
#include <cstddef>

namespace test_support {

std::size_t HeapBytesInUse();

}  // namespace test_support
