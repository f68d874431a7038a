/*
 * Moves a status block by rewriting the translation in its bone matrix. move records the request
 * and advance eases a slide toward it. position_x and position_y hold the requested place, while
 * the slide holds where the block has got to, so x() and y() give the destination even in
 * mid-slide.
 */
#include "interface/hud/movable_widgets_drawer.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/drawing/graphic_matrix.h"
#include "scene/core/core.h"

namespace velkor::Interface {

namespace {

// Far moves run fast, near ones slow down; never past the target.
double slide_axis(double distance, double dt) {
  // With dt 0.02 the root's factor is 1: a distance of 100 moves by 10 and one of 4 by 2. At 0.25
  // the root would give 0.5, so the distance itself is the limit.
  const double s = std::min(std::fabs(distance), std::sqrt(std::fabs(distance)) * dt * 50.0);
  return distance < 0.0 ? -s : s;
}

}  // namespace

movable_widgets_drawer_t::movable_widgets_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, float x,
                                                   float y)
    : widgets_drawer_t(std::move(self), core, kStatusDrawOrder), position_x(x), position_y(y) {
  bone.matrix = graphic::translation_matrix(x, y);
  const std::shared_ptr<widgets_drawer_t> held = weak_this.lock();
  // Both pointers share ownership of the whole drawer while pointing at one of its other bases.
  core.advancers->insert(std::shared_ptr<advancer::node_t>(held, static_cast<advancer::node_t*>(this)));
  core.owned->attach_node(std::shared_ptr<suicider::node_t>(held, static_cast<suicider::node_t*>(this)));
}

void movable_widgets_drawer_t::move(float target_x, float target_y, bool immediate, bool vanish) {
  if (immediate) {
    position_x = target_x;
    position_y = target_y;
    bone.matrix = graphic::translation_matrix(target_x, target_y);
    if (vanish)
      slide_ = std::make_unique<slide_t>(slide_t{target_x, target_y, target_x, target_y, true});
    else
      slide_.reset();
    return;
  }
  // Compared with the last request, not the shown place, so repeating a request leaves a running
  // slide alone. A vanish goes on even with no distance to cover.
  if (target_x == position_x && target_y == position_y && !vanish) return;
  if (slide_) {
    // The slide's own x and y stay, so the block turns toward the new target without a jump.
    slide_->target_x = target_x;
    slide_->target_y = target_y;
    slide_->vanish = vanish;
  } else {
    slide_ = std::make_unique<slide_t>(slide_t{position_x, position_y, target_x, target_y, vanish});
  }
  position_x = target_x;
  position_y = target_y;
}

void movable_widgets_drawer_t::advance(const inputter::state_t& state) { slide_step(state); }

void movable_widgets_drawer_t::slide_step(const inputter::state_t& state) {
  if (!state.running || !slide_) return;
  const double dx = slide_->target_x - slide_->x;
  const double dy = slide_->target_y - slide_->y;
  if (std::sqrt(dx * dx + dy * dy) <= 1.0) {
    bone.matrix =
        graphic::translation_matrix(static_cast<float>(slide_->target_x), static_cast<float>(slide_->target_y));
    // Read before the reset frees the slide.
    const bool vanish = slide_->vanish;
    slide_.reset();
    if (vanish && attached()) suicide();
    return;
  }
  const double before_x = std::trunc(slide_->x);
  const double before_y = std::trunc(slide_->y);
  slide_->x += slide_axis(dx, state.elapsed);
  slide_->y += slide_axis(dy, state.elapsed);
  // The matrix is rebuilt only when a whole pixel changes on either axis.
  if (std::trunc(slide_->x) != before_x || std::trunc(slide_->y) != before_y)
    bone.matrix = graphic::translation_matrix(static_cast<float>(slide_->x), static_cast<float>(slide_->y));
}

}  // namespace velkor::Interface
