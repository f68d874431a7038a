#pragma once
// Binding stacks: process-wide lists of bindings that the battle screens push over the default
// keys while they run. Each push gets the id after the last entry's (1 on an empty stack); the
// last entry still present is the one in force; an empty stack means the defaults. The pusher
// keeps the record alive until it removes its entry.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "device/input/input_bindings.h"

namespace velkor::input_info {

template <class Record>
class binding_stack_t {
 public:
  struct entry_t {
    int32_t id;
    const Record* record;
  };

  // The new entry's id, or 0 when ids have run out.
  int32_t push(const Record* record) {
    const int32_t last = entries_.empty() ? 0 : entries_.back().id;
    if (last == std::numeric_limits<int32_t>::max()) return 0;
    entries_.push_back({last + 1, record});
    return last + 1;
  }
  // An id that is not present changes nothing.
  void remove(int32_t id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const entry_t& entry, int32_t value) { return entry.id < value; });
    if (it != entries_.end() && it->id == id) entries_.erase(it);
  }
  // The record in force, or null for the defaults.
  const Record* active() const { return entries_.empty() ? nullptr : entries_.back().record; }
  const std::vector<entry_t>& entries() const { return entries_; }

 private:
  std::vector<entry_t> entries_;
};

// Four virtual keys: left, up, right, down for a direction binding; up-left, up-right,
// down-right, down-left for a diagonal binding.
struct direction_keys_t {
  std::array<uint8_t, 4> keys{};
};

binding_stack_t<direction_keys_t>& direction_bindings();
binding_stack_t<direction_keys_t>& diagonal_bindings();
binding_stack_t<KeyPadBinding>& skip_bindings();

}  // namespace velkor::input_info
