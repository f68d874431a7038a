// The battle configuration "btConfig": a value tree whose root array's elements each become a
// tagged value; elements of kinds without a value form are logged and stay nil.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "battle_records/bt_config.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  const uint8_t* position = data;
  const packed_node_t root = packed_node_t::read(position, data + size, false);
  const packed_node_t::array_t* elements = root.array();
  if (!elements) return 0;
  uint32_t counter = 0;
  for (const packed_node_t& element : *elements) {
    const uint32_t before = counter;
    try {
      const any::CAny value = ParseConfigValue(element, counter);
      (void)value;
    } catch (const std::exception&) {
      // The loader turns these into a numbered error line.
    }
    if (counter != before + 1) std::abort();
  }
  return 0;
}
