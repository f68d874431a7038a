#pragma once
// The optional records of an action that are staged on its second chain after the voice cues:
// the move record (one unit knocked through the air), the fling record (units blown away from a
// centre, each on its own random arc) and the pop-up values (item icons over the user).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/stratum/grid.h"
#include "vlib/text/basic_string.h"

namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle::act {

struct anchor_pair_t;
struct move_record_t;
struct timing_t;

struct fling_entry_t {
  std::int32_t unit = 0;
  // The unit's pending work; while it lives the unit's flight waits for it.
  std::weak_ptr<void> busy;
  std::shared_ptr<void> release_handle;
  // Unset coordinates (0x80000000) read as NaN.
  grid_point_t target_cell{kInvalidCoordinate, kInvalidCoordinate};
  // 1 and 2 crash; 0 and 2 keep the unit.
  std::int32_t outcome = 0;
  std::optional<basic_string_t<char>> text;
};

struct fling_t {
  std::vector<fling_entry_t> entries;
  float_point_t centre{0.0f, 0.0f};  // in grid units
};

// The airborne scale of a flight along the offset: 1.125 along x, 1.5 along z, between for the
// angles between.
float airborne_scale(double dx, double dz);

void stage_move(const move_record_t& move, Interface::interface_t& iface, anchor_pair_t& chains,
                const timing_t& timing, std::int32_t log_key_low, std::int32_t log_key_high);
void stage_fling(const fling_t& fling, Interface::interface_t& iface, anchor_pair_t& chains, const timing_t& timing,
                 std::int32_t log_key_low, std::int32_t log_key_high);
// The icons appear 0.5 s apart from 0.2 s, or from 0.35 s when `late`, over the area's first cell.
void stage_pop_ups(const std::vector<std::int32_t>& items, Interface::interface_t& iface, anchor_pair_t& chains,
                   const grid_rect_t& user_area, bool late);

}  // namespace velkor::battle::act
