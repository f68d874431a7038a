#pragma once
// Physical memory and swap as /proc/meminfo gives them, in bytes.
#include <cstdint>
#include <string>

namespace platform::sysinfo {

struct MemoryDescription {
  bool known = false;  // MemTotal was found
  uint64_t total = 0;
  uint64_t available = 0;
  uint64_t swap_total = 0;
  uint64_t swap_free = 0;
};

MemoryDescription ParseMemInfo(const std::string& text);
MemoryDescription ReadMemoryDescription();

}  // namespace platform::sysinfo
