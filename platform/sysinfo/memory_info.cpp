/*
 * Turns the "key: number kB" lines of /proc/meminfo into byte counts. Each line is split at its
 * first colon, the value is converted, and the key then picks the field. Corrections that need
 * several fields wait until the whole text has been read, so the order of the lines does not
 * matter. Empty text, as from a file that cannot be read, leaves known false and the sizes 0.
 */
#include "platform/sysinfo/memory_info.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/sysinfo/text_file.h"

namespace platform::sysinfo {
namespace {

// "<number> kB" in bytes; false for anything else or a number too large for 64 bits.
bool ParseKilobytes(const std::string& value, uint64_t* bytes) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long kb = std::strtoull(value.c_str(), &end, 10);
  // strtoull accepts a minus sign and wraps the number round to a huge one, so the sign is looked
  // for separately.
  if (end == value.c_str() || errno != 0 || value.find('-') != std::string::npos) return false;
  // Checked before multiplying, because an unsigned product would wrap silently.
  if (kb > UINT64_MAX / 1024) return false;
  *bytes = uint64_t(kb) * 1024;
  return true;
}

}  // namespace

MemoryDescription ParseMemInfo(const std::string& text) {
  MemoryDescription memory;
  bool have_available = false;
  uint64_t free_bytes = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 1);
    uint64_t bytes = 0;
    if (!ParseKilobytes(value, &bytes)) continue;
    if (key == "MemTotal") {
      memory.total = bytes;
      memory.known = true;
    } else if (key == "MemAvailable") {
      memory.available = bytes;
      have_available = true;
    } else if (key == "MemFree") {
      free_bytes = bytes;
    } else if (key == "SwapTotal") {
      memory.swap_total = bytes;
    } else if (key == "SwapFree") {
      memory.swap_free = bytes;
    }
  }
  // Without a MemAvailable line the plain free memory stands in, which leaves out reclaimable
  // caches.
  if (!have_available) memory.available = free_bytes;
  // Keeps total minus available from wrapping below zero in unsigned arithmetic; without MemTotal
  // both are 0.
  if (memory.available > memory.total) memory.available = memory.total;
  if (memory.swap_free > memory.swap_total) memory.swap_free = memory.swap_total;
  return memory;
}

MemoryDescription ReadMemoryDescription() { return ParseMemInfo(ReadSystemTextFile("/proc/meminfo")); }

}  // namespace platform::sysinfo
