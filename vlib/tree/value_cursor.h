#pragma once
// Reads the values of a table array in order. Each read takes the next value and moves past it
// whether or not it converts; a read gives its fallback when the values are used up or the value
// does not convert (a number written as text does not).
#include <cstddef>
#include <cstdint>

#include "vlib/text/basic_string.h"
#include "vlib/tree/packed_value.h"

namespace velkor {

class value_cursor_t {
 public:
  explicit value_cursor_t(const packed_node_t::array_t* items, std::size_t first = 0)
      : items_(items), next_(first) {}

  // The next value, or null when none is left.
  const packed_node_t* next();

  std::int32_t read_int(std::int32_t fallback);
  std::uint32_t read_uint(std::uint32_t fallback);
  double read_double(double fallback);
  float read_float(float fallback);
  bool read_bool(bool fallback = false);
  // Only string values count; a value of any other kind gives the empty name.
  velkor::string_t read_string_only();
  // The text of any scalar; the empty text when it has none.
  velkor::string_t read_text();

 private:
  const packed_node_t::array_t* items_;
  std::size_t next_;
};

// The text of any scalar, as the table's name readers take it: {empty, false} when it has none.
packed_result_t<velkor::string_t> scalar_text(const packed_node_t& value);

}  // namespace velkor
