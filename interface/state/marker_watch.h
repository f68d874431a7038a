#pragma once
// The handles the radar reads off a unit's floor marker.
#include <memory>

namespace velkor::Interface {

class actor_t;

// An expired handle is not kept; the expired ones at the end of the list go first.
void watch_marker(actor_t& actor, const std::shared_ptr<const void>& handle);

}  // namespace velkor::Interface
