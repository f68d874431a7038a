#pragma once
// Counts of the device calls that change what others work out from a device's state (on any
// device of the process). Whoever keeps something worked out from that state may take it as still
// right while the count stands (and the device is the same), instead of reading it all back.
#include <atomic>
#include <cstdint>

namespace platform::gfx {

// A count that never returns to a value it had.
class ChangeCount {
 public:
  uint64_t value() const { return count_.load(std::memory_order_relaxed); }
  void bump() { count_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> count_{1};
};

namespace change_counts_detail {
// The view and projection transforms, the viewport and the fog's enable and end.
inline ChangeCount view;
// A light or its enable, and device resets.
inline ChangeCount light;
}  // namespace change_counts_detail

inline uint64_t ViewChanges() { return change_counts_detail::view.value(); }
inline void CountViewChange() { change_counts_detail::view.bump(); }

inline uint64_t LightChanges() { return change_counts_detail::light.value(); }
inline void CountLightChange() { change_counts_detail::light.bump(); }

}  // namespace platform::gfx
