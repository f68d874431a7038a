#pragma once
// What the rules leave the battle to run after a use: skills queued to follow it, skills handed
// over to run later (a heap, the smallest order on top), and the hunger counter they may reset.
#include <cstdint>
#include <deque>
#include <vector>

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::battle {

struct pending_use_t {
  const info::skillinf_t* skill = nullptr;
  bool queue_was_empty = false;
};

struct handover_entry_t {
  const info::skillinf_t* skill = nullptr;
  std::int32_t a = 0;
  std::int32_t b = -1;
  std::int32_t order = 0;
  bool flag = false;
};

// The heap order of the hand-over list: the smallest order on top.
inline bool handover_after(const handover_entry_t& left, const handover_entry_t& right) {
  return left.order > right.order;
}

struct follow_ups_t {
  std::deque<pending_use_t> pending_uses;
  std::vector<handover_entry_t> handovers;
  std::int32_t hunger = 0;
  // Where lifted units are put back; the invalid point until a relocation sets it.
  std::int32_t relocation_x = static_cast<std::int32_t>(0x80000000u);
  std::int32_t relocation_z = static_cast<std::int32_t>(0x80000000u);
};

}  // namespace velkor::battle
