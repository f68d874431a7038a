/*
 * Decides whether a floor marker is lit. update_marker tries the grounds in order: no kind, always
 * lit or already revealed, in sight and not hidden, and last the view's display flags. A reveal is
 * recorded both in the marker and in the view's revealed set, and each change of that set clears
 * record_valid so that the saved bytes are encoded again.
 */
#include "interface/marker/marker_update.h"

#include "interface/marker/marker_watcher.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kAlwaysLitKind = 13;

}  // namespace

bool revealed_by_sight(std::int32_t effective_kind) { return effective_kind >= 1 && effective_kind <= 6; }

bool& markers_blind() {
  static bool blind = false;
  return blind;
}

// Kinds 5 and 6 share a bit, as do 7 to 12. Any other kind gets 0, which no display flag can
// match.
std::int32_t marker_display_bit(std::int32_t effective_kind) {
  switch (effective_kind) {
    case 1:
      return 0x04;
    case 2:
      return 0x20;
    case 3:
      return 0x10;
    case 4:
      return 0x08;
    case 5:
    case 6:
      return 0x40;
    default:
      return effective_kind >= 7 && effective_kind <= 12 ? 0x02 : 0;
  }
}

// A live handle at the back keeps expired ones beneath it, so the list is empty afterwards only if
// no handle is alive.
void drop_expired_hides(marker_t& marker) {
  while (!marker.hide_list.empty() && marker.hide_list.back().expired()) marker.hide_list.pop_back();
}

void update_marker(marker_t& marker, implement_t& view) {
  if (marker.effective_kind == 0) {
    marker.lit = false;
    return;
  }
  if (marker.effective_kind == kAlwaysLitKind || marker.revealed) {
    marker.lit = true;
    return;
  }
  if (marker.in_sight) {
    if (!markers_blind()) {
      drop_expired_hides(marker);
      marker.lit = marker.hide_list.empty();
      if (marker.lit) {
        if (revealed_by_sight(marker.effective_kind)) {
          // From now on the marker is lit before sight and hides are even checked, so a later hide
          // no longer darkens it. Kinds 7 to 12 skip this and depend on sight each time.
          marker.revealed = true;
          view.record_valid = 0;
          view.revealed.insert(static_cast<std::int32_t>(marker.unit));
        }
        return;
      }
    }
    const std::shared_ptr<actor_t> actor = marker.actor.lock();
    // Reached when sight is blinded or a hide is alive; a watcher still running is kept, so there
    // is one at a time.
    if (actor && marker.watcher.expired()) marker.watcher = marker_t::watcher_t::start(*actor, view);
  }
  marker.lit = (view.display_flags & marker_display_bit(marker.effective_kind)) != 0;
}

void reset_marker(marker_t& marker, implement_t& view) {
  marker.lit = false;
  // Marked as revealed but not entered in the view's set, so this kind does not reach the save
  // through here.
  if (marker.effective_kind == kAlwaysLitKind) {
    marker.revealed = true;
    return;
  }
  // An unrevealed marker has nothing to take out, and the encoded record stays valid.
  if (!marker.revealed) return;
  marker.revealed = false;
  view.record_valid = 0;
  view.revealed.erase(static_cast<std::int32_t>(marker.unit));
}

void hide_marker(actor_t& actor, const std::shared_ptr<const void>& handle) {
  if (!handle) return;
  drop_expired_hides(actor.marker);
  // The list does not own the handle: the marker stays hidden while the caller keeps it, and shows
  // again at the first update after its release.
  actor.marker.hide_list.push_back(handle);
  if (actor.view != nullptr) update_marker(actor.marker, *actor.view);
}

}  // namespace velkor::Interface
