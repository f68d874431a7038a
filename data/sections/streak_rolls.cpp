/*
 * Converts the pair of roll records to a flat packed array and back, and owns the single section
 * that holds them. Encoding and decoding share one order, three elements per record, so a full
 * array has six elements.
 */
#include "data/sections/streak_rolls.h"

#include "vlib/tree/packed_writer.h"

namespace velkor::data {

void streak_rolls_codec::clear(streak_roll_pair_t& rolls) {
  for (streak_roll_t& roll : rolls) {
    roll.generator.reseed();
    roll.state = {};
  }
}

void streak_rolls_codec::decode(streak_roll_pair_t& rolls, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  std::size_t index = 0;
  for (streak_roll_t& roll : rolls) {
    if (index == elements->size()) return;
    // The index advances even when an element has the wrong kind, so later fields stay aligned.
    // With four elements, the second record receives only its last flag and keeps the rest.
    const packed_result_t<bool> last = (*elements)[index++].as_bool();
    if (last.ok) roll.state.last = last.value;
    if (index == elements->size()) return;
    const packed_result_t<std::int32_t> streak = (*elements)[index++].as_int();
    if (streak.ok) roll.state.streak = streak.value;
    if (index == elements->size()) return;
    roll.generator.read((*elements)[index++]);
  }
}

std::vector<std::uint8_t> streak_rolls_codec::encode(const streak_roll_pair_t& rolls) {
  tree_array_writer_t writer;
  for (const streak_roll_t& roll : rolls) {
    writer.write_bool(roll.state.last);
    writer.write_int(roll.state.streak);
    writer.write_uint64(roll.generator.state());
  }
  return writer.finish();
}

streak_rolls_section_t& streak_rolls_section() {
  // Constructed on the first call, so it does not depend on static initialization order.
  static streak_rolls_section_t section;
  return section;
}

streak_roll_pair_t& streak_rolls() { return streak_rolls_section().get(); }

}  // namespace velkor::data
