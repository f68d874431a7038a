// The marker set of unit serials, saved as an array of ints under "marker".
#include <cstdint>
#include <set>
#include <vector>

#include "battle/core/view.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::Interface {

// Packs the marker serials, in the set's ascending order, into one array kept as a single binary
// value, and on restore reads that array back into the same set.
void interface_t::save_markers(tree_writer_t& document) {
  tree_array_writer_t array;
  for (std::int32_t serial : markers) array.write_int(serial);
  const std::vector<std::uint8_t> bytes = array.finish();
  document.put_string("marker");
  document.put_binary(bytes.data(), bytes.data() + bytes.size());
}

std::set<std::int32_t> interface_t::restore_markers(const packed_node_t& document) {
  const auto [first, last] = document.find_binary_member("marker");
  // Cleared before the lookup is checked, so a document without the member yields an empty set and
  // not the previous markers.
  markers.clear();
  if (first == nullptr || last == nullptr || first >= last) return markers;
  const std::uint8_t* position = first;
  const packed_node_t root = packed_node_t::read(position, last, false);
  if (const packed_node_t::array_t* array = root.array()) {
    for (const packed_node_t& element : *array) {
      const packed_result_t<std::int32_t> serial = element.as_int();
      // An element that doesn't read as an int is skipped while the rest still load.
      if (serial.ok) markers.insert(serial.value);
    }
  }
  return markers;
}

}  // namespace velkor::Interface
