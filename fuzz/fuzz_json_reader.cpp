// The data tool's JSON reader: any text parses into a tree or fails with a line and column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/data/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  json_value_t value;
  std::string error;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!ParseJson(text, 64, value, error) && error.rfind("line ", 0) != 0) std::abort();
  return 0;
}
