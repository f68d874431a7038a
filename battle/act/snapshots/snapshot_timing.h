#pragma once
// The timing and placement rules by which snapshots present themselves on an action's time line.
#include <cstdint>

#include "battle/stratum/grid.h"

namespace velkor::battle::act {

// How long before moment 6 a snapshot shows its HP change: the whole span from moment 0 for skill
// flag 0x20, half of it for 0x40, a quarter for 0x80, else none.
double presentation_offset(std::uint8_t skill_flags, double moment0, double moment6);

// The user's walk between its two areas: half a second per cell of centre distance; 0 when the
// centres do not differ.
double walk_time(const grid_rect_t& from, const grid_rect_t& to);

// Where the first snapshot of a pile-up link shows: its destination, or one step back against
// its facing when it did not move (an invalid direction keeps it in place).
grid_rect_t pileup_shown_area(const grid_rect_t& from, const grid_rect_t& to, std::int32_t facing);

// A pile-up of the subject's own unit waits at least a frame and 0.05 s longer than the others.
double pileup_delay(bool own_unit, double delay);

// The height of the miss effect over a subject, by the direction it was hit from.
float miss_effect_height(std::int32_t hit_dir);

}  // namespace velkor::battle::act
