/*
 * Fills in a pending warp without carrying it out: both entry points pick a destination cell and
 * facing, and one shared helper writes them together with the mover's present position. The
 * remembered cells are read through warp.reserves, so that must be set before either is called.
 */
#include "battle/npc/warp_targets.h"

#include "battle/unit/object.h"
#include "data/sections/reserves.h"

namespace velkor::battle::npc {

namespace {

// A remembered cell as a point of the current floor; the invalid point when it lies beyond it.
grid_point_t remembered_warp_point(std::int32_t cell) {
  return from_grid_no(static_cast<stratum::grid_no>(cell));
}

void aim_warp(logic::warpable_t& warp, unit::unit_t& mover, unit::unit_t& aimed_at, grid_point_t point,
              std::int32_t facing) {
  warp.to.point = point;
  warp.to.facing = facing;
  // The origin is copied from the mover at this moment, so a warp has to be aimed before the
  // mover's area changes.
  warp.from.point = {mover.area.x0, mover.area.z0};
  warp.from.facing = mover.dir;
  warp.followed = aimed_at.shared_unit();
  warp.mover = mover.shared_unit();
  warp.free = true;
  warp.moved = false;
}

}  // namespace

void aim_warp_at_unit(logic::warpable_t& warp, unit::unit_t& mover, unit::unit_t& target) {
  // A target without an information record is looked up under id 0.
  const std::int32_t id = target.info != nullptr ? target.info->id : 0;
  const auto& remembered = warp.reserves->pair_map;
  if (const auto found = remembered.find(id); found != remembered.end())
    aim_warp(warp, mover, target, remembered_warp_point(found->second.first), found->second.second);
  else
    aim_warp(warp, mover, target, {target.area.x0, target.area.z0}, target.dir);
}

void aim_warp_at_remembered_cell(logic::warpable_t& warp, unit::unit_t& mover, unit::unit_t& reference) {
  aim_warp(warp, mover, reference, remembered_warp_point(warp.reserves->second_value),
           warp.reserves->third_value);
}

}  // namespace velkor::battle::npc
