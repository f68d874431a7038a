/*
 * Holds the latest battle result as one lazily decoded section and converts it to and from a
 * four-element array. Decoding and encoding share the order result, value, flags, extra, so a
 * change to one needs the same change in the other.
 */
#include "data/sections/latest_result.h"

#include "data/sections/game_variables.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::data {

void latest_result_codec::decode(latest_result_t& record, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  // A root that is no array keeps the cleared record, with result -1.
  if (elements == nullptr) return;
  const std::size_t count = elements->size();
  // A short array gives 0 here, not the default -1: [2, 5] decodes to {2, 5, 0, false}, and [] to
  // {0, 0, 0, false}.
  record.result = count > 0 ? (*elements)[0].as_int_or(0) : 0;
  record.value = count > 1 ? (*elements)[1].as_int_or(0) : 0;
  record.flags = count > 2 ? (*elements)[2].as_uint_or(0) : 0;
  record.extra = count > 3 ? (*elements)[3].as_bool_or(false) : false;
}

std::vector<std::uint8_t> latest_result_codec::encode(const latest_result_t& record) {
  tree_array_writer_t writer;
  writer.write_int(record.result);
  writer.write_int(record.value);
  writer.write_uint(record.flags);
  writer.write_bool(record.extra);
  return writer.finish();
}

latest_result_section_t& latest_result_section() {
  static latest_result_section_t section;
  return section;
}

latest_result_t& latest_result() { return latest_result_section().get(); }

const std::vector<std::uint8_t>& latest_result_slice() { return latest_result_section().encoded(); }

void reset_latest_result() {
  latest_result_section().clear();
  invalidate_player_passives();
}

}  // namespace velkor::data
