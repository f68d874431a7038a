#include "interface/marker/marker_sight.h"

#include <algorithm>

#include "interface/marker/marker_update.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

template <class Contains>
void mark_each(implement_t& view, const Contains& contains) {
  for (const auto& [unit, actor] : view.actors) {
    if (!actor) continue;
    actor->marker.in_sight = contains(unit);
    update_marker(actor->marker, view);
  }
}

}  // namespace

void mark_in_sight(implement_t& view, const std::set<std::int32_t>& units) {
  mark_each(view, [&](std::int32_t unit) { return units.contains(unit); });
}

void mark_in_sight(implement_t& view, std::span<const std::int32_t> sorted_units) {
  mark_each(view, [&](std::int32_t unit) {
    return std::binary_search(sorted_units.begin(), sorted_units.end(), unit);
  });
}

// A marker revealed before is lit without joining the set again; those in sight join it here,
// or the saved set would forget every unit revealed before this call.
void apply_sight(implement_t& view, const std::set<std::int32_t>& units, bool reveal) {
  view.record_valid = 0;
  view.revealed.clear();
  mark_in_sight(view, units);
  for (const auto& [unit, actor] : view.actors) {
    if (actor && actor->marker.in_sight && actor->marker.revealed && revealed_by_sight(actor->marker.effective_kind))
      view.revealed.insert(unit);
  }
  refresh_markers(view, reveal);
}

void refresh_markers(implement_t& view, [[maybe_unused]] bool reveal) {
  for (const auto& [unit, actor] : view.actors) {
    if (actor) update_marker(actor->marker, view);
  }
  const bool revealed = (view.display_flags & 1) != 0;
  if (revealed == view.radar_revealed) return;
  view.radar_revealed = revealed;
  // The radar's cells follow this state (all seen when it is set or `reveal` is, else none) once
  // the cockpit's radar exists.
}

}  // namespace velkor::Interface
