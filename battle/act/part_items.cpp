/*
 * Reads an event's items in order through one shared cursor. The int, float, double and string
 * reads each use up one item even when it is of the wrong kind, so a bad item loses only its own
 * value and the later ones keep their places. At the end the cursor stays put and fallbacks are
 * answered.
 */
#include "battle/act/part_items.h"

#include "vlib/tree/packed_value.h"

namespace velkor::battle::act {

const packed_node_t* part_items_t::next() {
  if (cursor_.current == cursor_.end) return nullptr;
  return cursor_.current++;
}

std::int32_t part_items_t::next_int(std::int32_t fallback) {
  const packed_node_t* item = next();
  return item != nullptr ? item->as_int_or(fallback) : fallback;
}

float part_items_t::next_float(float fallback) {
  const packed_node_t* item = next();
  if (item == nullptr) return fallback;
  const packed_result_t<float> read = item->as_float();
  return read.ok ? read.value : fallback;
}

double part_items_t::next_double(double fallback) {
  const packed_node_t* item = next();
  return item != nullptr ? item->as_double_or(fallback) : fallback;
}

bool part_items_t::next_bool(bool fallback) { return next_bool_or(cursor_, fallback); }

string_t part_items_t::next_string() {
  const packed_node_t* item = next();
  if (item == nullptr || !item->is_string()) return {};
  return item->as_string().value;
}

}  // namespace velkor::battle::act
