#pragma once
// One part of a motion: a wait, a holder motion with an optional repeat count and start offset,
// or a part of another kind marked in the upper flag bits.
#include <cstdint>
#include <cstring>

#include "vlib/text/basic_string.h"

namespace velkor::puppet {

struct anime_part_t {
  static constexpr std::uint32_t wait_flag = 1;
  static constexpr std::uint32_t count_flag = 2;
  static constexpr std::uint32_t offset_flag = 4;
  static constexpr std::uint32_t name_flag = 8;

  std::uint32_t flags = 0;
  // The wait time and the repeat count share one 8-byte field, the count in its low half, so a
  // part that gives both keeps the wait's upper bytes under the count.
  std::uint64_t value_bits = 0;
  double offset = 0.0;
  velkor::string_t name;

  double wait() const {
    double time;
    std::memcpy(&time, &value_bits, sizeof time);
    return time;
  }
  std::int32_t count() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value_bits)); }
  void set_wait(double time) { std::memcpy(&value_bits, &time, sizeof value_bits); }
  void set_count(std::int32_t repeat) {
    value_bits = (value_bits & 0xFFFFFFFF00000000ull) | static_cast<std::uint32_t>(repeat);
  }
};

}  // namespace velkor::puppet
