#pragma once
// The floor markers told what the player has in sight.
#include <cstdint>
#include <set>
#include <span>

namespace velkor::Interface {

class implement_t;

// Every actor's marker: in sight when its unit is in the set, then updated; in unit order.
void mark_in_sight(implement_t& view, const std::set<std::int32_t>& units);
// The same for units sorted ascending.
void mark_in_sight(implement_t& view, std::span<const std::int32_t> sorted_units);
// As mark_in_sight, after the revealed set is emptied, then the marker and radar refresh.
void apply_sight(implement_t& view, const std::set<std::int32_t>& units, bool reveal);
// Updates every actor's marker and follows the radar's reveal state (bit 0 of the display flags).
void refresh_markers(implement_t& view, bool reveal);

}  // namespace velkor::Interface
