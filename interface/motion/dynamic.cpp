/*
 * Moves an actor along a parabola so that its own attach point meets a point on a target actor.
 * start records the take-off point and fits a first arc; each running frame then reads both attach
 * points again, refits if either result changed, and places the actor by elapsed fraction. x and z
 * run linearly and only y follows the arc.
 */
#include "interface/motion/dynamic.h"

#include <algorithm>

#include "interface/actor/actor.h"
#include "interface/motion/actor_motion.h"
#include "interface/motion/frame_actor.h"
#include "interface/view/implement.h"
#include "puppet/locater/locater.h"
#include "puppet/puppet.h"
#include "puppet/table/table_entry.h"

namespace velkor::Interface {
namespace {

// The attach point of the figure that the selector names in its table entry; none when the
// figure or the point is missing.
std::unique_ptr<puppet::locater_t> attach_point_of(const actor_t* actor, std::uint32_t selector) {
  if (actor == nullptr || !actor->puppet) return nullptr;
  puppet::implement_t* figure = actor->puppet->get();
  if (figure == nullptr || figure->entry == nullptr || selector >= figure->entry->locaters.size()) return nullptr;
  return figure->make_locater(figure->entry->locaters[selector]);
}

const D3DXVECTOR3* where(const std::unique_ptr<puppet::locater_t>& point) {
  return point ? point->position() : nullptr;
}

// The comparison is exact, so the slightest movement refits the arc.
bool same(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

dynamic_t::dynamic_t(implement_t* owner, std::int32_t unit, std::int32_t first, std::int32_t second,
                     std::int32_t third, std::int32_t target_unit, std::uint32_t attach_point, float arc_height,
                     double duration)
    : sustained_actor_command_t(owner, unit, true),
      values{first, second, third},
      duration(duration),
      arc_height(arc_height) {
  const std::shared_ptr<actor_t> found = owner->find_actor(target_unit);
  target = found;
  target_locater = attach_point_of(found.get(), attach_point);
}

dynamic_t::~dynamic_t() = default;

void dynamic_t::start(actor_t& actor) {
  start_position = actor.position();
  own_locater = attach_point_of(&actor, 0);
  // The sources in order are the attach point, the target's position, then the actor's own start,
  // which gives a jump on the spot.
  if (const D3DXVECTOR3* point = where(target_locater)) {
    target_point = *point;
  } else if (const std::shared_ptr<actor_t> other = target.lock()) {
    target_point = other->position();
  } else {
    target_point = start_position;
  }
  fit_arc();
}

void dynamic_t::advance(const inputter::state_t& state) {
  const std::shared_ptr<actor_t> found = frame_actor(*this, state);
  if (!found) return;
  actor_t& actor = *found;
  // A target that vanishes in flight leaves its last known point as the goal.
  D3DXVECTOR3 now_target = target_point;
  if (const D3DXVECTOR3* point = where(target_locater)) {
    now_target = *point;
  } else if (const std::shared_ptr<actor_t> other = target.lock()) {
    now_target = other->position();
  }
  D3DXVECTOR3 now_offset{0.0f, 0.0f, 0.0f};
  // Measured before this frame moves the actor. With the actor at height 0, its own point at 1 and
  // the target at 3, the offset is -1 and the landing height 2.
  if (const D3DXVECTOR3* own = where(own_locater)) now_offset = actor.position() - *own;
  if (!same(now_target, target_point) || !same(now_offset, own_offset)) {
    target_point = now_target;
    own_offset = now_offset;
    fit_arc();
  }
  const D3DXVECTOR3 landing = target_point + own_offset;
  elapsed += state.elapsed;
  // A duration of zero or less skips this branch, so nothing is divided by it.
  if (elapsed < duration) {
    const auto t = static_cast<float>(std::min(elapsed / duration, 1.0));
    actor.set_position({start_position.x + (landing.x - start_position.x) * t, arc(t),
                        start_position.z + (landing.z - start_position.z) * t});
    return;
  }
  actor.set_position(landing);
  finish();
}

void dynamic_t::fit_arc() {
  const float end_height = target_point.y + own_offset.y;
  // The middle point lies arc_height above the landing, not the take-off: end height 2 and
  // arc_height 3 put it at 5.
  arc = fit_parabola3(0.0f, start_position.y, 0.5f, end_height + arc_height, 1.0f, end_height);
}

}  // namespace velkor::Interface
