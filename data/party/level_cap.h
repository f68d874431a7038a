#pragma once
// The level caps of the battle configuration.
#include <cstdint>

namespace velkor::info {

// Kind 0: configuration 6 (default 100); kind 2: 32767; any other: configuration 8 (default 100).
int32_t level_cap(int32_t kind);

}  // namespace velkor::info
