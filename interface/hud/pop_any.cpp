/*
 * Shows a shape over a grid cell for a limited time, moving, scaling and fading it by its age. The
 * constructor fixes the cell's world anchor, registers the pop with the core and applies the first
 * state. On each running frame advance adds to the age and then either calls update or ends the
 * pop. Since update projects the anchor anew each time, the shape stays on its cell when the view
 * changes.
 */
#include "interface/hud/pop_any.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/stratum/grid.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "interface/shape/shape.h"
#include "scene/core/core.h"
#include "scene/links/scene_links.h"
#include "scene3d/render_view.h"

namespace velkor::Interface::POP_ANY {
namespace {

// A power this low makes changes start fast and settle slowly: 1/32 of the way through, the eased
// value is already 0.5.
constexpr double kEasePower = 0.2;

// age / span clamped to 0..1; 1 when the span is 0.
double progress(double age, double span) { return span == 0.0 ? 1.0 : std::clamp(age / span, 0.0, 1.0); }

double opacity_at(const motion_t& motion, double age) {
  if (age < motion.fade_in_end)
    return motion.fade_in_end == 0.0 ? 1.0 : std::pow(age / motion.fade_in_end, kEasePower);
  if (age < motion.hold_end) return 1.0;
  // Without this a motion that has no fade-out would divide by zero.
  if (motion.end == motion.hold_end) return 0.0;
  return 1.0 - (age - motion.hold_end) / (motion.end - motion.hold_end);
}

}  // namespace

D3DXVECTOR3 cell_anchor(horizontal_t<int> cell) {
  const battle::world_point_t world = battle::grid_point_to_world(cell);
  return {world.x, 0.0f, world.z};
}

D3DXVECTOR2 project_to_layout(const D3DXVECTOR3& point) {
  D3DXVECTOR3 screen;
  D3DXVec3Project(&screen, &point, &render::current_view.viewport, nullptr, nullptr, &render::current_view.transform);
  const double s = graphic::content_scale();
  const platform::win::RECT offset = scene_links::shell().content_rect();
  // The content offset is in screen pixels, so it comes off before the division: x 740 with left
  // 100 and scale 2 gives 320.
  return {static_cast<float>((screen.x - static_cast<float>(offset.left)) / s),
          static_cast<float>((screen.y - static_cast<float>(offset.top)) / s)};
}

// The motion is kept as a raw pointer and read while the pop runs, so it must not be null and must
// outlive the pop.
pop_any_t::pop_any_t(std::weak_ptr<pop_any_t> self, core::core_t& core, horizontal_t<int> cell,
                     const motion_t* motion, std::shared_ptr<shape_t> shape)
    : enable_pre_shared_from_this(std::move(self)), anchor(cell_anchor(cell)), motion(motion), shape(std::move(shape)) {
  // A constant scale is set once here because update skips it. The member needs this-> since the
  // parameter of the same name has been moved from.
  if (this->shape && motion->scale_from == motion->scale_to) this->shape->set_scale(motion->scale_to);
  const std::shared_ptr<pop_any_t> shared = shared_from_this();
  core.advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  core.owned->attach(shared);
  update();
}

void pop_any_t::advance(const inputter::state_t& state) {
  // Written as a negation so that a NaN elapsed time is skipped too.
  if (!state.running || !(state.elapsed > 0.0)) return;
  age += state.elapsed;
  if (age < motion->end) {
    update();
  } else {
    suicide();
  }
}

void pop_any_t::update() {
  // A pop without a shape still ages and ends on time.
  if (!shape) return;
  const D3DXVECTOR2 layout = project_to_layout(anchor);
  const double rise = progress(age, motion->rise_time);
  // Layout y grows downward, so a negative rise_height moves the shape up; with -32 it has covered
  // 16 after 1/32 of rise_time.
  shape->set_position(layout.x, static_cast<float>(layout.y + motion->y_offset +
                                                   std::pow(rise, kEasePower) * motion->rise_height));
  if (motion->scale_from != motion->scale_to) {
    const double t = motion->scale_time == 0.0 ? 1.0 : age / motion->scale_time;
    // std::clamp needs its bounds in order, and a shrinking motion has scale_from above scale_to.
    const double low = std::min(motion->scale_from, motion->scale_to);
    const double high = std::max(motion->scale_from, motion->scale_to);
    const double v = std::clamp(motion->scale_from + (motion->scale_to - motion->scale_from) * t, low, high);
    shape->set_scale(static_cast<float>(std::pow(v, kEasePower)));
  }
  shape->set_opacity(opacity_at(*motion, age));
}

std::shared_ptr<pop_any_t> make_pop(core::core_t& core, horizontal_t<int> cell, const motion_t* motion,
                                    std::shared_ptr<shape_t> shape) {
  return pre_shared::make<pop_any_t>(core, cell, motion, std::move(shape));
}

std::shared_ptr<pop_any_t> make_pop_image(core::core_t& core, horizontal_t<int> cell, std::shared_ptr<shape_t> shape) {
  return make_pop(core, cell, find_motion(0), std::move(shape));
}

std::shared_ptr<pop_any_t> make_pop_figure(core::core_t& core, horizontal_t<int> cell,
                                           std::shared_ptr<shape_t> shape) {
  return make_pop(core, cell, find_motion(3), std::move(shape));
}

}  // namespace velkor::Interface::POP_ANY
