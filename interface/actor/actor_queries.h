#pragma once
// What battle code asks of a unit's figure while it plans: its size and its motions' lengths.
#include <array>
#include <cstdint>

#include "puppet/table/anime_records.h"
#include "vlib/text/basic_string.h"

namespace velkor::Interface {

class implement_t;

using motion_timing_t = puppet::implement_t::anime_inf_t::marks_t;

// { width, height + extra }; { 0, 0 } without actor.
std::array<float, 2> actor_size(implement_t& view, std::int32_t unit, float extra);
// 0 without actor or motion.
double anime_time(implement_t& view, std::int32_t unit, const velkor::string_t& motion);
double anime_time(implement_t& view, std::int32_t unit, std::uint32_t motion_kind);
// A block of zeros without actor.
const motion_timing_t* motion_timing(implement_t& view, std::int32_t unit, const velkor::string_t& motion);
// Read from a fresh hidden figure of the race; zeros when none can be made.
motion_timing_t motion_info(implement_t& view, std::int32_t race, const velkor::string_t& motion);
// The key times an action reads (motion_key_times): of the unit's figure, zeros without actor; of a
// fresh hidden figure of the race, zeros when none can be made.
std::array<double, 5> unit_motion_key_times(implement_t& view, std::int32_t unit, const velkor::string_t& motion);
std::array<double, 5> race_motion_key_times(implement_t& view, std::int32_t race, const velkor::string_t& motion);

}  // namespace velkor::Interface
