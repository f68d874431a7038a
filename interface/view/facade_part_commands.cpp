// The facade's camera and flash commands for the motion parts: framing, shakes and the valets'
// flash.
#include <limits>

#include "effect/dispatch/dispatch_effect.h"
#include "interface/actor/actor.h"
#include "interface/view/view_facade.h"
#include "scene3d/effect_setting_guards.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kValetFlashEffect = 11;

}  // namespace

// The camera only looks at the centre; the distance stays its own.
interface_t::command_t view_facade_t::look_at_sphere(where_t& where, std::int32_t /*serial*/, float x, float y,
                                                     float z, float /*radius*/) {
  return where.push(look_at(x, y, z, std::numeric_limits<float>::quiet_NaN()));
}

interface_t::command_t view_facade_t::shake(where_t& where, float strength, double length) {
  return where.push(shake(strength, length));
}

interface_t::command_t view_facade_t::valet_flash(where_t& where, std::int32_t valet) {
  return actor_moment(where, valet, [](actor_t& actor) {
    D3DXVECTOR3 point = actor.position();
    core::effect_inherit_guard_t inherit;
    efEffect::PlayEffect(kValetFlashEffect, &point, 1.0f, nullptr);
  });
}

}  // namespace velkor::Interface
