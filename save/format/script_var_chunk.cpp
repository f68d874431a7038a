/*
 * Walks the chunk's entries from byte 12, bounded by the chunk's claimed size and not the
 * buffer's, since other data may follow.
 */
#include "save/format/script_var_chunk.h"

#include <cstring>

#include "save/format/little_endian.h"

namespace velkor::save {

bool ReadScriptVarChunk(const uint8_t* bytes, size_t size, std::vector<ScriptVarEntry>& entries, size_t& total) {
  entries.clear();
  total = 0;
  if (!bytes || size < 12 || std::memcmp(bytes, "SCR ", 4) != 0) return false;
  const uint32_t claimed = ReadU32(bytes + 8);
  if (claimed < 12 || claimed > size) return false;
  size_t position = 12;
  while (position < claimed) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes + position, 0, claimed - position));
    // A failure here or below leaves the entries read so far in `entries`, with `total` still 0.
    if (!end) return false;
    const size_t name_end = static_cast<size_t>(end - bytes);
    if (claimed - (name_end + 1) < 8) return false;
    ScriptVarEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(bytes + position), name_end - position);
    std::memcpy(&entry.value, bytes + name_end + 1, 8);
    entries.push_back(std::move(entry));
    // Skips the terminator and the value: a three-letter name at 12 has its zero at 15, so the
    // next entry starts at 24.
    position = name_end + 9;
  }
  total = claimed;
  return true;
}

}  // namespace velkor::save
