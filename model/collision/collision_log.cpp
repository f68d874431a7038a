#include "model/collision/collision_log.h"

#include <cstdarg>
#include <cstdio>

#include "vlib/log.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

// The length of the longest run of whole characters of `text` within `limit` bytes.
size_t WholeCharactersWithin(const char* text, size_t limit) {
  size_t length = 0;
  while (text[length] != '\0') {
    const bool lead = IsCp932LeadByte(static_cast<unsigned char>(text[length]));
    if (lead && text[length + 1] == '\0') break;  // its trail byte was cut off
    const size_t width = lead ? 2 : 1;
    if (length + width > limit) break;
    length += width;
  }
  return length;
}

}  // namespace

void LogPrintfBuffered(const char* format, ...) {
  char buffer[kCollisionLogCapacity];
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (written < 0) return;
  buffer[WholeCharactersWithin(buffer, sizeof buffer - 1)] = '\0';
  LogPrintf("%s", buffer);
}

void LogCollision(const char* operation, const char* detail) {
  LogPrintfBuffered("Collision: %s: %s", operation, detail);
}
