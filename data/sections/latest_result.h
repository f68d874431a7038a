#pragma once
// The latest battle result, saved under "result" (the battle state carries the same bytes).
#include <cstdint>

#include "data/sections/lazy_section.h"

namespace velkor::data {

struct latest_result_t {
  std::int32_t result = -1;  // -1: no battle yet
  std::int32_t value = 0;
  std::uint32_t flags = 0;   // bit 9: a sacrifice
  bool extra = false;
};

struct latest_result_codec {
  static void clear(latest_result_t& record) { record = {}; }
  // Elements in order; once the array runs out the remaining fields are 0 or false.
  static void decode(latest_result_t& record, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const latest_result_t& record);
};

using latest_result_section_t = lazy_section_t<latest_result_t, latest_result_codec>;

latest_result_section_t& latest_result_section();
latest_result_t& latest_result();
const std::vector<std::uint8_t>& latest_result_slice();

// {-1, 0, 0, false}, to be saved; the player's passives are invalidated.
void reset_latest_result();

}  // namespace velkor::data
