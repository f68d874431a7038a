#pragma once
// The process-wide event serial: the turn machine raises it, and every battle-log line carries
// its value as the line's log key, by which the history is sorted.
#include <cstdint>

namespace velkor::battle::act {

std::int64_t& event_serial();

// The halves a log line carries, low half first.
struct log_key_halves_t {
  std::int32_t low = 0;
  std::int32_t high = 0;
};

inline log_key_halves_t split_log_key(std::uint64_t key) {
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(key)), static_cast<std::int32_t>(key >> 32)};
}

}  // namespace velkor::battle::act
