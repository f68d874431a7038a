#pragma once
// The item record of the game data: an id, its unit-table record, flags and a stack count.
#include <cstdint>

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::data {

struct item_t {
  static constexpr uint32_t kEquipmentFlag = 0x1;

  int32_t id = 0;
  const info::unitinf_t* info = nullptr;
  uint32_t flags = 0;
  int32_t stack_count = 0;  // first word of the tail; meaningful without the equipment flag
  uint8_t tail_rest[12] = {};

  // 1 for equipment, the stack count otherwise.
  int32_t count() const { return (flags & kEquipmentFlag) ? 1 : stack_count; }
  // Stores the count unchanged: no check of the flags, no clamping.
  void set_count(int32_t count);
};

}  // namespace velkor::data
