#pragma once
// The items of a motion event as its part reads them: one at a time, each with its default
// when it is missing or of another kind.
#include <cstdint>

#include "vlib/text/basic_string.h"

class packed_node_t;

namespace velkor::battle::act {

class part_items_t {
 public:
  part_items_t(const packed_node_t* first, const packed_node_t* last) : current_(first), last_(last) {}

  std::int32_t next_int(std::int32_t fallback);
  float next_float(float fallback);
  double next_double(double fallback);
  bool next_bool(bool fallback);
  // Empty when the item is missing or not a string.
  string_t next_string();

 private:
  const packed_node_t* next();

  const packed_node_t* current_;
  const packed_node_t* last_;
};

}  // namespace velkor::battle::act
