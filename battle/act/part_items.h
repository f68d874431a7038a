#pragma once
// The items of a motion event as its part reads them: one at a time, each with its default
// when it is missing or of another kind.
#include <cstdint>

#include "vlib/text/basic_string.h"
#include "vlib/tree/packed_item_cursor.h"

namespace velkor::battle::act {

class part_items_t {
 public:
  part_items_t(const packed_node_t* first, const packed_node_t* last) : cursor_{first, last} {}

  std::int32_t next_int(std::int32_t fallback);
  float next_float(float fallback);
  double next_double(double fallback);
  bool next_bool(bool fallback);
  // Empty when the item is missing or not a string.
  string_t next_string();

 private:
  const packed_node_t* next();

  packed_item_cursor_t cursor_;
};

}  // namespace velkor::battle::act
