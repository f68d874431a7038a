/*
 * Keeps the two ends of a unit's move and answers questions about it. The `moved` flag decides
 * whether the warping is handed out by warping_if_moved and whether the skill list is filtered.
 * The warping is held only weakly, so whoever receives it from make_warping keeps it alive, and
 * later calls share it meanwhile. may_act is a separate gate that reads the leader, the reserves
 * and the controller's stamps and changes none of them.
 */
#include "battle/logic/movement/warpable.h"

#include <algorithm>
#include <cstdlib>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "data/sections/reserves.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kPinned = 0x24000003;
constexpr std::int32_t kAsleep = 0x24000006;
constexpr std::int32_t kParalysed = 0x24000007;

bool alive(const unit::unit_t* unit) { return unit != nullptr && unit->get_raw_hp() >= 1.0; }

// Expired entries lock to null and drop out of the count. A null world gives 0, so the distance
// test in may_act then passes only at distance 0.
std::int32_t living_registered_units(const system_t* world) {
  if (world == nullptr) return 0;
  std::int32_t count = 0;
  for (const auto& entry : world->valet_order)
    if (alive(entry.second.lock().get())) ++count;
  return count;
}

}  // namespace

bool is_move_permitted(const info::skillinf_t& record) {
  return (record.flags_84 & 0x20) != 0 && (record.flags_81 & 0x02) == 0;
}

warpable_t::warpable_t() : reserves(&data::reserves()) {}

void warpable_t::place(grid_point_t point, std::int32_t facing) {
  std::shared_ptr<unit::unit_t> unit = mover.lock();
  if (!unit) return;
  // Size 2 at (4, 7) gives the area {4, 7, 6, 9}.
  unit::set_area(*unit, {point.x, point.z, point.x + unit->size, point.z + unit->size});
  unit->dir = facing;
}

// The edges are copied at creation; a warping still alive is returned as it is, without taking
// later edge changes.
std::shared_ptr<warping_t> warpable_t::make_warping() {
  if (std::shared_ptr<warping_t> live = warping.lock()) return live;
  auto made = std::make_shared<warping_t>(mover);
  made->from = from;
  made->to = to;
  made->followed = followed.lock();
  made->place(from.point, from.facing);
  warping = made;
  return made;
}

std::shared_ptr<warping_t> warpable_t::warping_if_moved() { return moved ? make_warping() : nullptr; }

bool warpable_t::may_use_skill(const unit::unit_t&, const info::skillinf_t& record) const {
  return free || is_move_permitted(record);
}

void warpable_t::filter_move_skills(const unit::unit_t&, std::vector<usable_skill_t>& skills) const {
  if (!moved) return;
  std::erase_if(skills, [](const usable_skill_t& skill) {
    if (skill.id == 0) return true;
    const info::skillinf_t* record = info::find_skillinf(skill.id);
    return record == nullptr || !is_move_permitted(*record);
  });
}

bool warpable_t::may_act(unit::unit_t& unit) const {
  const std::shared_ptr<unit::unit_t> moving = mover.lock();
  if (!alive(moving.get()) || moving.get() != &unit) return false;
  const std::shared_ptr<unit::unit_t> leader = followed.lock();
  if (!alive(leader.get())) return false;
  // With any other controller the cast gives null and both stamps count as 0.
  const ai_t* ai = dynamic_cast<const ai_t*>(&unit.get_controller());
  const std::int32_t first_memory = ai != nullptr ? ai->reaction_stamp : 0;
  const std::int32_t second_memory = ai != nullptr ? ai->reaction_stamp_alt : 0;
  if ((leader->type & 1) == 0) {
    const std::int32_t record_id = leader->info != nullptr ? leader->info->id : 0;
    if (reserves->pair_map.find(record_id) == reserves->pair_map.end()) return false;
    if (reserves->fifth_value == second_memory) return false;
  } else if (!reserves->flag || reserves->fourth_value == first_memory) {
    return false;
  }
  // The larger axis gap between the area origins: (10, 4) and (7, 5) give 3, which needs at least
  // three living registered units.
  const std::int32_t distance =
      std::max(std::abs(leader->area.x0 - unit.area.x0), std::abs(leader->area.z0 - unit.area.z0));
  if (distance > living_registered_units(unit.owner)) return false;
  if (unit.has_condition(kPinned) || unit.has_condition(kAsleep)) return false;
  return !unit.has_condition(kParalysed);
}

}  // namespace velkor::battle::logic
