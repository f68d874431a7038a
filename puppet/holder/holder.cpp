/*
 * Keeps the direction and mirror state shared by the holder kinds.
 */
#include "puppet/holder/holder.h"

namespace velkor::puppet {

holder_t::~holder_t() = default;

void holder_t::copy_base_to(holder_t& copy) const {
  copy.selector = selector;
  copy.current_key = current_key;
  copy.facing_angle = facing_angle;
  copy.view_angle = view_angle;
  copy.mirror_inversion = mirror_inversion;
  copy.direction_mirror = direction_mirror;
  copy.effective_mirror = effective_mirror;
}

void holder_t::set_direction_mirror(bool mirror) {
  direction_mirror = mirror;
  // The two flags cancel out: a mirrored direction under inversion is shown unmirrored.
  effective_mirror = mirror != mirror_inversion;
}

bool holder_t::reselect_direction() {
  selector.reference = 0.0f;
  bool changed = false;
  if (selector.inputs_changed(facing_angle, view_angle)) {
    const std::int32_t old = selector.direction;
    direction_mirror = selector.select(facing_angle, view_angle);
    // A flip of the mirror alone is not reported: going from sector 2 to sector 6 keeps direction
    // 2.
    changed = selector.direction != old;
  }
  // Runs even when the angles are unchanged, so a new `mirror_inversion` still takes effect.
  set_direction_mirror(direction_mirror);
  return changed;
}

}  // namespace velkor::puppet
