#pragma once
// Times of a motion's parts and of the timed suborders, read from the action's timing record.
#include <cstdint>

namespace velkor::battle::act {

struct timing_t;

// The absolute time of a part or end event filed under these anchor flags at `time`. The first
// set flag (0x100 start, 0x200 moment 0, 0x400 moment 1, 0x800 moment 6, 0x1000 moment 2) is
// the base A, moment 3 when none is set; a second flag B makes the time B + (time - B) x A.
double resolve_time(const timing_t& timing, std::uint32_t anchor, double time);

// The time of a timed suborder's point: 0 start, 1 moment 0, 2 moment 5, 3 moment 1, 4 moment 6,
// 5 moment 2, 6 moment 3, 7 moment 8, 8 one frame (1/30 s) after moment 8; others the start.
double timing_point_time(const timing_t& timing, std::int32_t point);

}  // namespace velkor::battle::act
