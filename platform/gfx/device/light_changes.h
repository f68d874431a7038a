#pragma once
// A count of the device calls that set a light or its enable, and of device resets (on any
// device of the process). Whoever keeps something worked out from a device's lights may take it
// as still right while the count stands and the device is the same, instead of reading all eight
// back.
#include <atomic>
#include <cstdint>

namespace platform::gfx {

namespace light_changes_detail {
inline std::atomic<uint64_t> count{1};
}  // namespace light_changes_detail

inline uint64_t LightChanges() { return light_changes_detail::count.load(std::memory_order_relaxed); }

// Called by the devices' light setters and resets; the count never returns to a value it had.
inline void CountLightChange() { light_changes_detail::count.fetch_add(1, std::memory_order_relaxed); }

}  // namespace platform::gfx
