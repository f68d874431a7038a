#pragma once
// Whether a unit's floor marker is lit: always for kind 13 and revealed units; in sight unless a
// hide handle lives (kinds 1 to 6 are then revealed for good); otherwise when the view's display
// flags light the unit's kind.
#include <cstdint>
#include <memory>

#include "interface/actor/actor.h"

namespace velkor::Interface {

class implement_t;

// The program's single markers-blind switch: while it is set, sight lights no marker.
bool& markers_blind();

// Kinds 1 to 6 are revealed for good once seen.
bool revealed_by_sight(std::int32_t effective_kind);
// The display flag bit that lights markers of the kind; 0 for kinds without one.
std::int32_t marker_display_bit(std::int32_t effective_kind);

// Drops hide handles that are gone from the end of the list, up to the first live one.
void drop_expired_hides(marker_t& marker);

void update_marker(marker_t& marker, implement_t& view);
// Unlit; kind 13 stays revealed, any other unit loses its revelation.
void reset_marker(marker_t& marker, implement_t& view);
// While the handle lives, sight does not light the actor's marker.
void hide_marker(actor_t& actor, const std::shared_ptr<const void>& handle);

}  // namespace velkor::Interface
