/*
 * Times and plays knock-backs. Planning walks each subject's pile-up links, works out when one
 * mover meets the next, stores those times in the links and pushes two of the action's moments
 * back by the total. Emitting reads the stored delays to hang slides, bounces and thuds on the
 * first anchor, so the plan has to run before it on the same action. Both measure areas by their
 * top-left cell and use the same test to choose between slide and bounce.
 */
#include "battle/act/motion/blow_part.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/motion/motion.h"
#include "battle/act/runner.h"
#include "battle/act/timing.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

using command_t = Interface::interface_t::command_t;

constexpr double kBounceArc = 2.0;
constexpr double kBounceBack = 0.1;

grid_point_t top_left(const grid_rect_t& area) { return {area.x0, area.z0}; }

double squared_distance(grid_point_t a, grid_point_t b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dz = static_cast<double>(a.z) - static_cast<double>(b.z);
  return dx * dx + dz * dz;
}

// A mover slides on along with the unit it ran into unless that unit holds the flight to itself.
bool slides_on(const pileup_t* pileup, grid_point_t from, grid_point_t to) {
  // Without a pile-up this is a slide even when the cells are equal; with one, a mover that stays
  // on its cell bounces.
  return pileup == nullptr || (pileup->no_share == 0 && !(from == to));
}

}  // namespace

blow_t::blow_t(value_cursor_t& items)
    : power(items.read_float(0.0f)), face_hit(items.read_bool(false)), cube(items.read_bool(false)) {}

double blow_t::blow_time(grid_point_t from, grid_point_t to) const {
  double length = std::sqrt(squared_distance(from, to));
  // The root is taken of the straight-line length: 8 cells count as 2, so at power 0.1 the flight
  // lasts 0.2 seconds.
  if (cube) length = std::pow(length, 0.3333333333333333);
  return length * power;
}

blow_t::flight_t blow_t::flight(grid_point_t from, grid_point_t to, const pileup_t* pileup, grid_point_t at) const {
  // A bounce counts its whole flight as the way to the collision, and the lift lengthens it, by
  // 0.045 seconds at 0.9.
  if (!slides_on(pileup, from, to)) return {1.0, static_cast<double>(lift) * 0.05 + blow_time(from, to)};
  const double near = squared_distance(from, at);
  const double sum = squared_distance(to, at) + near;
  // The share uses squared distances: going from x 0 to x 4 with the collision at x 3 gives 9 / (9
  // + 1) = 0.9, not 0.75. When all three cells are equal the sum is zero, and 1.0 avoids the
  // division.
  return {sum != 0.0 ? near / sum : 1.0, blow_time(from, to)};
}

void blow_t::plan(runner_t& /*runner*/, action_t& action, double /*time*/, timing_t& timing) const {
  for (subject_t& subject : action.subjects) {
    grid_point_t from = top_left(subject.area);
    grid_point_t to = top_left(subject.to_area);
    const pileup_t* held = subject.pileup.get();
    double total = 0.0;
    if (subject.links.empty()) {
      if (held != nullptr) {
        const flight_t caused = flight(from, to, held, top_left(held->from_area));
        total = caused.factor * caused.time + tail;
      }
    } else {
      double elapsed = 0.0;
      for (pileup_link_t& link : subject.links) {
        const pileup_t* pushed = link.first.get();
        if (pushed == nullptr) continue;
        const flight_t reach = flight(from, to, held, top_left(pushed->from_area));
        link.flight_time = reach.time;
        link.factor = reach.factor;
        link.reach_time = elapsed + reach.time * reach.factor;
        // With a time of 0.2, a factor of 0.9 and a tail of 0.15, the first link is reached at
        // 0.18; its delay is 0.18 + 0.15 - 0.01 = 0.32, and the next leg counts from 0.33.
        link.delay = link.reach_time + tail - reach.time * 0.05;
        elapsed = link.reach_time + tail;
        // The pushed unit becomes the mover of the next leg, and the link's second pile-up decides
        // whether it slides or bounces.
        from = top_left(pushed->from_area);
        to = top_left(pushed->to_area);
        held = link.second.get();
      }
      total = elapsed;
    }
    // Totals add up over the subjects instead of the longest one winning; a subject with neither
    // links nor a pile-up adds nothing.
    timing.moments[8] += total;
    timing.moments[3] += total;
  }
}

void blow_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                  const timing_t& /*timing*/, const motion_t& motion, bool /*has_object_motion*/) const {
  Interface::interface_t& iface = *runner.iface;
  driver::node_t& anchor = *nodes.first;
  const std::int32_t user_direction = action.user.direction;
  for (subject_t& subject : action.subjects) {
    std::shared_ptr<int> owner;
    if ((subject.ai_inactive != 0 || subject.inactive_flag != 0) && (motion.number & 1u) == 0) {
      // The token is made once and kept in the subject; the units it pushes are shown under the
      // same one.
      if (!subject.owner) subject.owner = driver::make_token();
      owner = subject.owner;
    }
    // One unit's slide from `from_area` to `to_area`, or its overshoot and bounce back.
    const auto knock = [&](driver::node_t& after, std::int32_t unit, std::int32_t hit_dir,
                           const grid_rect_t& from_area, const grid_rect_t& to_area, const pileup_t* pileup) {
      command_t start;
      if (owner) start = iface.show(after, unit, std::weak_ptr<const void>(owner), false, false, 0);
      driver::node_t& where = start ? *start : after;
      const grid_point_t from = top_left(from_area);
      const grid_point_t to = top_left(to_area);
      std::int32_t facing = user_direction;
      if (!(from == to))
        facing = direction_of(static_cast<float>(to.x - from.x), static_cast<float>(to.z - from.z));
      const double duration = blow_time(from, to) + static_cast<double>(lift) * 0.05;
      if (slides_on(pileup, from, to)) {
        iface.move2(where, unit, to.x, to.z, face_hit ? hit_dir : -1, duration, false, 0.0f);
        return;
      }
      command_t turned;
      if (face_hit) turned = iface.turn(where, unit, hit_dir, false, false);
      iface.step(turned ? *turned : where, unit, grid_point_to_float(to), facing, std::nullopt, 0.0f,
                 static_cast<float>(kBounceArc), duration, kBounceBack, lift, nullptr, duration + tail,
                 std::nullopt);
    };

    if (subject.pileup == nullptr && top_left(subject.area) == top_left(subject.to_area))
      iface.turn(anchor, subject.serial, subject.hit_dir, false, false);
    else
      knock(anchor, subject.serial, subject.hit_dir, subject.area, subject.to_area, subject.pileup.get());

    for (const pileup_link_t& link : subject.links) {
      const pileup_t* pushed = link.first.get();
      if (pushed == nullptr) continue;
      // The negated test also catches a NaN delay: such a link starts directly on the anchor, with
      // no wait and no thud.
      if (!(link.delay > DBL_EPSILON)) {
        knock(anchor, pushed->unit, pushed->hit_dir, pushed->from_area, pushed->to_area, link.second.get());
        continue;
      }
      const command_t waited = iface.wait_time(anchor, link.delay);
      const command_t thud = iface.play_sound(*waited, "sb005", 1.0f);
      knock(*thud, pushed->unit, pushed->hit_dir, pushed->from_area, pushed->to_area, link.second.get());
    }
  }
}

}  // namespace velkor::battle::act
