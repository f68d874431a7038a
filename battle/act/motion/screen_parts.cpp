/*
 * Turns the data of visual parts into interface commands on the action's second chain, without
 * touching the timing record. Parts that act on units first build a list of serials from their
 * selectors and then give each unit its own commands from the same anchor, so all chosen units
 * change together. Effects that must be undone are written as a chain of start, wait and restore,
 * with each step anchored on the one before. The constructors read their values from a cursor, so
 * the order of the reads is the order of the data.
 */
#include "battle/act/motion/screen_parts.h"

#include <cfloat>
#include <limits>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "battle/stratum/grid.h"
#include "scene/driver/driver.h"
#include "vlib/tree/value_cursor.h"

namespace velkor::battle::act {

namespace {

// The user when its selector is set, then the subjects whose class is selected, in order.
std::vector<std::int32_t> selected_units(const unit_selectors_t& selectors, const action_t& action) {
  // The list is empty when nothing matches, and the callers' loops then emit nothing. A subject is
  // classed by its miss flag, hit level and whether it has a cue source.
  std::vector<std::int32_t> units;
  if (selectors.user) units.push_back(action.user.serial);
  for (const subject_t& subject : action.subjects)
    if (selects(selectors, subject_class(subject.missed != 0, subject.hit_level, subject.cue_source != nullptr)))
      units.push_back(subject.serial);
  return units;
}

// A negative transition time is that fraction of the span.
double span_share(double seconds, double span) { return seconds < 0.0 ? -seconds * span : seconds; }

}  // namespace

// The selectors come from the modifier bits and take no value from the cursor, so `alpha` is the
// first item read.
alpha_t::alpha_t(value_cursor_t& items, std::uint32_t modifiers)
    : selectors(fade_selectors(modifiers)),
      alpha(items.read_float(0.0f)),
      span(items.read_float(0.0f)),
      fade(items.read_float(0.0f)),
      recover(items.read_float(0.0f)) {}

void alpha_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                   const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  // The way out and back is a single command here, unlike the scale below, which builds its return
  // from separate steps.
  for (const std::int32_t unit : selected_units(selectors, action))
    runner.iface->alpha(*nodes.second, unit, alpha, span, fade, recover);
}

scale_t::scale_t(value_cursor_t& items, std::uint32_t modifiers)
    : selectors(fade_selectors(modifiers)),
      scale(items.read_float(0.0f)),
      span(items.read_float(0.0f)),
      grow(items.read_float(0.0f)),
      shrink(items.read_float(0.0f)) {}

void scale_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                   const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  Interface::interface_t& iface = *runner.iface;
  // With span 2, grow -0.25 and shrink -0.5, the transitions take 0.5 s and 1.0 s. Zero or
  // positive values are plain seconds.
  const double grow_time = span_share(grow, span);
  const double shrink_time = span_share(shrink, span);
  // The wait is the span less the way back, 2 - 1.0 = 1.0 s in that example. A way back longer
  // than the span would make it negative, so it stops at 0.
  const double wait = span - shrink_time < 0.0 ? 0.0 : span - shrink_time;
  for (const std::int32_t unit : selected_units(selectors, action)) {
    const auto grown = iface.scale(*nodes.second, unit, scale, grow_time);
    const auto waited = iface.wait_time(*grown, wait);
    // Goes back to a scale of exactly 1, not to whatever scale the unit had before.
    iface.scale(*waited, unit, 1.0f, shrink_time);
  }
}

dark_t::dark_t(value_cursor_t& items) : brightness(items.read_float(0.5f)), hold(items.read_float(0.0f)) {}

void dark_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& /*action*/, double /*time*/,
                  const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  Interface::interface_t& iface = *runner.iface;
  // The data stores brightness while the command takes darkness: 0.3 becomes 0.7. The last step
  // sets darkness to 0, whatever it was before this part ran.
  const auto darkened = iface.show_dark(*nodes.second, static_cast<float>(1.0 - brightness), 0);
  const auto held = iface.wait_time(*darkened, hold);
  iface.show_dark(*held, 0.0f, 0);
}

shake_t::shake_t(value_cursor_t& items) : strength(items.read_float(0.5f)), length(items.read_double(0.5)) {}

void shake_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& /*action*/, double /*time*/,
                   const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  runner.iface->shake(*nodes.second, strength, length);
}

void valets_flash_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                          const timing_t& /*timing*/, const motion_t& /*motion*/,
                          bool /*has_object_motion*/) const {
  // Every valet hangs on the same anchor, so they flash together; an empty list emits nothing.
  for (const std::int32_t valet : action.valets) runner.iface->valet_flash(*nodes.second, valet);
}

passive_anime_t::passive_anime_t(value_cursor_t& items) : motion(items.read_int(0)), hold(items.read_double(0.0)) {}

void passive_anime_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                           const timing_t& /*timing*/, const motion_t& /*motion*/,
                           bool /*has_object_motion*/) const {
  // `motion` is this part's own field. The motion_t parameter is left unnamed above; giving it
  // that name would hide the field.
  if (motion == 0) return;
  Interface::interface_t& iface = *runner.iface;
  // The motion lasts while the holder does; the release at the end of the hold owns it.
  auto holder = driver::make_token();
  // Passes a weak reference, which does not keep the holder alive by itself. The strong one is
  // moved into the release below, so that command must stay at the end of the chain for the hold
  // to last.
  const auto played = iface.anime(*nodes.second, action.user.serial, static_cast<std::uint32_t>(motion),
                                  std::weak_ptr<const void>(holder), false, nullptr);
  const auto held = iface.wait_time(*played, hold);
  iface.release(*held, std::move(holder));
}

// Looks for the first subject whose side word has bit 0 set, ends the camera's follow and turns
// the view to the centre of that subject's destination. It returns after that one, so later
// matches add no second camera move; with no match it emits nothing.
void end_regard_t::emit(const anchor_nodes_t& nodes, runner_t& runner, action_t& action, double /*time*/,
                        const timing_t& /*timing*/, const motion_t& /*motion*/, bool /*has_object_motion*/) const {
  for (const subject_t& subject : action.subjects) {
    if ((subject.side_word & 1) == 0) continue;
    Interface::interface_t& iface = *runner.iface;
    const world_point_t centre = rect_center_to_world(subject.to_area);
    // NaN stands in for the two values that are not being given: the height and the last argument.
    const float keep = std::numeric_limits<float>::quiet_NaN();
    const auto ended = iface.end_regard(*nodes.second);
    iface.look_at(*ended, centre.x, keep, centre.z, keep);
    return;
  }
}

// DBL_MIN is the smallest positive normal double, about 2.2e-308, not the most negative one, so
// this value is practically zero yet still above it.
pause_bogey_t::pause_bogey_t(value_cursor_t& items) : span(items.read_double(DBL_MIN)) {}

}  // namespace velkor::battle::act
