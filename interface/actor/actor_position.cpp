// Where the actor stands: its position, the display point the figure is placed at, and the
// opacity it loses high above the floor.
#include <cmath>

#include "interface/actor/actor.h"
#include "interface/actor/puppet_pose.h"
#include "puppet/puppet.h"

namespace velkor::Interface {
void actor_t::set_position(const D3DXVECTOR3& point) {
  // A point with no coordinate is no place to stand; the figure stays where it is.
  if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z)) return;
  if (point.x == position_.x && point.y == position_.y && point.z == position_.z) return;
  if (point.y != position_.y) {
    const double s = 1.0 - ((static_cast<double>(point.y) - 10.0) / 20.0);
    if (s >= 1.0) {
      height_opacity.reset();
    } else {
      if (!height_opacity) height_opacity = add_opacity_factor(0.0);
      if (height_opacity) *height_opacity = s < 0.0 ? 0.0 : s;
    }
  }
  position_ = point;
  display_point_ = point + offset;
  if (!is_hugged()) puppet_pose::set_display_point(puppet.get(), display_point_);
  if (move_watch) move_watch->moved = true;
}

void actor_t::update_display_point() {
  display_point_ = position_ + offset;
  if (!is_hugged()) puppet_pose::set_display_point(puppet.get(), display_point_);
}

}  // namespace velkor::Interface
