#pragma once
// A count of the device calls that changed what a view of the scene is made of: the view and
// projection transforms, the viewport and the fog's enable and end (on any device of the
// process). Whoever keeps something worked out from those may take it as still right while the
// count stands, instead of reading them all back.
#include <atomic>
#include <cstdint>

namespace platform::gfx {

namespace view_changes_detail {
inline std::atomic<uint64_t> count{1};
}  // namespace view_changes_detail

inline uint64_t ViewChanges() { return view_changes_detail::count.load(std::memory_order_relaxed); }

// Called by the devices' setters; the count never returns to a value it had.
inline void CountViewChange() { view_changes_detail::count.fetch_add(1, std::memory_order_relaxed); }

}  // namespace platform::gfx
