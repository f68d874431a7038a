/*
 * Converts integer maps and sets between their live containers and the packed arrays that
 * lazy_section_t keeps. Decoding adds to the container it is given, which the section clears
 * first, and leaves it alone when the root is no array.
 */
#include "data/sections/int_sections.h"

#include <climits>

#include "vlib/tree/packed_writer.h"

namespace velkor::data {

void int_map_codec::decode(std::map<std::int32_t, std::int32_t>& map, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  // Testing index + 1 keeps the value in range without subtracting from an unsigned size: 5
  // elements give pairs at 0 and 2, and element 4 is left out.
  for (std::size_t index = 0; index + 1 < elements->size(); index += 2) {
    const packed_result_t<std::int32_t> key = (*elements)[index].as_int();
    if (!key.ok || key.value == INT32_MIN) continue;
    // Assignment lets the later of two equal keys win.
    map[key.value] = (*elements)[index + 1].as_int_or(0);
  }
}

std::vector<std::uint8_t> int_map_codec::encode(const std::map<std::int32_t, std::int32_t>& map) {
  std::vector<std::uint8_t> out;
  encode_into(map, out);
  return out;
}

void int_map_codec::encode_into(const std::map<std::int32_t, std::int32_t>& map, std::vector<std::uint8_t>& out) {
  tree_array_writer_t writer;
  for (const auto& [key, value] : map) {
    writer.write_int(key);
    writer.write_int(value);
  }
  // The writer appends, so the old bytes must go first; clear() leaves the vector's capacity for
  // reuse.
  out.clear();
  writer.finish_append(out);
}

void int_set_codec::decode(std::set<std::int32_t>& set, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  for (const packed_node_t& element : *elements) {
    const packed_result_t<std::int32_t> id = element.as_int();
    if (id.ok && id.value != 0) set.insert(id.value);
  }
}

std::vector<std::uint8_t> int_set_codec::encode(const std::set<std::int32_t>& set) {
  tree_array_writer_t writer;
  for (const std::int32_t id : set) writer.write_int(id);
  return writer.finish();
}

}  // namespace velkor::data
