#pragma once
// The battle view's motion kinds: each names a motion of the figure, with the number and flag
// the puppet's motion player takes.
#include <cstdint>

#include "vlib/text/basic_string.h"

namespace velkor::Interface {

struct motion_entry_t {
  velkor::string_t name;
  std::int32_t number = 0;
  bool flag = false;
};

// Kind 0 and every kind above 111 give an empty name.
const motion_entry_t& motion_of(std::uint32_t kind);

inline constexpr std::uint32_t motion_kind_freeze = 4;

}  // namespace velkor::Interface
