// The "SCR " chunk of script variables: any bytes load or fail cleanly, and what loads never
// names a variable with bytes beyond the chunk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lua/script_variables.h"
#include "vlib/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  LoadScriptVars(data, size);
  size_t bytes = 0;
  for (const auto& [name, cell] : ScriptVars()) bytes += name.size() + 1 + sizeof cell.bytes;
  if (bytes + (ScriptVars().empty() ? 0 : 12) > size) std::abort();
  return 0;
}
