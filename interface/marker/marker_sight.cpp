#include "interface/marker/marker_sight.h"

#include "interface/marker/marker_update.h"
#include "interface/view/implement.h"

namespace velkor::Interface {

void mark_in_sight(implement_t& view, const std::set<std::int32_t>& units) {
  for (const auto& [unit, actor] : view.actors) {
    if (!actor) continue;
    actor->marker.in_sight = units.contains(unit);
    update_marker(actor->marker, view);
  }
}

void apply_sight(implement_t& view, const std::set<std::int32_t>& units, bool reveal) {
  view.record_valid = 0;
  view.revealed.clear();
  mark_in_sight(view, units);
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
