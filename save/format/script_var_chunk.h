#pragma once
// The "SCR " chunk at the start of a body's data area, read entry by entry in file order (the
// script host keeps its own reader for loading; this one serves tools and checks).
//   0  "SCR "   4  version (1)   8  total size, header included   12  name, 0, 8-byte value ...
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velkor::save {

struct ScriptVarEntry {
  std::string name;
  int64_t value = 0;
};

// False when the magic is missing or an entry runs past the chunk's total size; `total` gets
// the chunk's size.
bool ReadScriptVarChunk(const uint8_t* bytes, size_t size, std::vector<ScriptVarEntry>& entries, size_t& total);

}  // namespace velkor::save
