/*
 * Exchanges the places of a skill's user and a target beside it in three stages: an eligibility
 * test, a plan of both end cells, and the move itself. The evaluation runs only the first two and
 * leaves both units as they were; applying the action runs all three and then updates facings,
 * snapshots and the moved-unit list. The plan is made from the old areas, so it has to be complete
 * before either unit is written.
 */
#include "battle/logic/movement/swap_action.h"

#include "battle/act/orders/actors/dash_actor.h"
#include "battle/core/system.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/movement/moved_units.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/unit/placement_changes.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kOffGrid = -100;

// Areas are half-open and `a` grows by one cell on each side, so touching and diagonal neighbours
// meet. With `a` at 3..4, a `b` at 4..5 passes (4 < 5) and one at 5..6 fails (5 < 5).
bool grown_areas_meet(const grid_rect_t& a, const grid_rect_t& b) {
  return a.x0 - 1 < b.x1 && b.x0 < a.x1 + 1 && a.z0 - 1 < b.z1 && b.z0 < a.z1 + 1;
}

struct axis_plan_t {
  std::int32_t target;
  std::int32_t user;
};

// Works on one axis. A one-cell target simply trades coordinates; a larger one slides over the
// user's cell while the user takes the far edge, so together they cover the same cells as before.
// User 2 and target 3..5 give target 2..4 and user 4. A user within the target's span leaves both
// unchanged on this axis.
axis_plan_t plan_axis(std::int32_t user0, std::int32_t target0, std::int32_t target1) {
  if (target1 - target0 == 1) return {user0, target0};
  if (user0 < target0) return {user0, target1 - 1};
  if (user0 > target1 - 1) return {target0 + 1, target0};
  return {target0, user0};
}

bool may_enter(system_t& world, const unit::unit_t& unit, std::int32_t x, std::int32_t z) {
  return world.can_enter({x, z}, unit.info != nullptr ? unit.info->id : 0, unit::info_int(unit.info, 16),
                         unit::info_int(unit.info, 12), false);
}

}  // namespace

bool can_swap(const unit::unit_t& user, const unit::unit_t& target) {
  return &user != &target && !is_special_unit(target) && !is_held(user) && !is_held(target) &&
         grown_areas_meet(user.area, target.area) && unit::info_int(user.info, 16) == 1;
}

swap_plan_t plan_swap(unit::unit_t& user, unit::unit_t& target) {
  const axis_plan_t x = plan_axis(user.area.x0, target.area.x0, target.area.x1);
  const axis_plan_t z = plan_axis(user.area.z0, target.area.z0, target.area.z1);
  swap_plan_t plan{x.target, z.target, x.user, z.user, false};
  if (user.owner == nullptr) return plan;
  // Both units leave the grid before either is tested, because each destination may be covered by
  // the other unit. The keeper has to remember an area before it is overwritten, and gives both
  // back when it goes out of scope.
  position_keeper_t lifted;
  for (unit::unit_t* unit : {&user, &target}) {
    lifted.remember(unit->shared_unit());
    unit::set_area(*unit, {kOffGrid, kOffGrid, unit->size + kOffGrid, unit->size + kOffGrid});
  }
  plan.ok = may_enter(*user.owner, target, plan.target_x, plan.target_z) &&
            may_enter(*user.owner, user, plan.user_x, plan.user_z);
  return plan;
}

std::int32_t evaluate_swap(unit::unit_t& user, unit::unit_t& target) {
  return can_swap(user, target) && plan_swap(user, target).ok ? 0 : 2;
}

bool swap_t::apply(act::subject_t& subject, target_entry_t& target) {
  if (user == nullptr || !user->unit || !target.unit) return false;
  unit::unit_t& mover = *user->unit;
  unit::unit_t& other = *target.unit;
  if (!can_swap(mover, other) || target.isolated != 0) return false;
  const swap_plan_t plan = plan_swap(mover, other);
  if (!plan.ok) return false;

  // Taken before the mover's area changes, as the direction depends on where both units stood.
  const std::int32_t facing =
      record->params[0] == 0 ? direction_between_centres(mover.area, other.area) : mover.dir;
  if (plan.user_x != mover.area.x0 || plan.user_z != mover.area.z0) {
    move_area_to(mover, {plan.user_x, plan.user_z});
    mover.dir = facing;
    mark_moved(user->unit);
    if (act != nullptr) {
      act->user.facing = facing;
      act->user.area = mover.area;
      act->user.moved = true;
      if (record->params[1] != 0)
        append_suborder(*act, std::make_shared<act::dash_actor_t>(mover.serial, facing, plan.user_x,
                                                                   plan.user_z, (mover.type & 0x01) != 0,
                                                                   mover.serial));
    }
    act::action_t* record_of_act = act;
    hug_follow(mover, [record_of_act](unit::unit_t& moved, const grid_rect_t& old_area) {
      if (record_of_act != nullptr) refresh_snapshot(*record_of_act, moved, old_area);
    });
  }
  if (plan.target_x != other.area.x0 || plan.target_z != other.area.z0) {
    if (unit::unit_t* partner = held_hug_partner(other)) end_hug(act, partner, -1);
    // The target faces opposite to the user: 6 becomes 10 % 8 = 2. The second wrap keeps negative
    // values within 0 to 7.
    other.dir = ((facing + 4) % 8 + 8) % 8;
    move_area_to(other, {plan.target_x, plan.target_z});
    mark_moved(target.unit);
    subject.facing = other.dir;
    subject.area = other.area;
  }
  return true;
}

}  // namespace velkor::battle::logic
