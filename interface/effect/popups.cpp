/*
 * Builds commands that show a mark or a number over a unit. The functions that take an area first
 * work out a world point from the area's centre and the actor's height, then pass it to one of the
 * functions that build the command. The point is thus fixed when the command is built, while the
 * effect is dispatched when it runs; a unit that moves in between does not shift its pop-up.
 */
#include "interface/effect/popups.h"

#include <cmath>

#include "battle/stratum/grid.h"
#include "device/sound/sound_play.h"
#include "effect/dispatch/dispatch_effect.h"
#include "interface/actor/actor.h"
#include "interface/command/callback.h"
#include "interface/view/implement.h"
#include "scene3d/effect_setting_guards.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kSubjectPopup = 700;
constexpr std::int32_t kLevelPopup = 701;
constexpr std::int32_t kGainPopup = 704;
constexpr std::int32_t kLossPopup = 705;

// The sign decides first, so the flag matters only for zero and NaN, which fail both comparisons.
// For example, -12 gives 705 even when the flag is false.
std::int32_t number_popup_id(double number, bool flag) {
  if (number > 0.0) return kGainPopup;
  if (number < 0.0) return kLossPopup;
  return flag ? kLossPopup : kGainPopup;
}

float popup_unit_height(implement_t& view, std::int32_t unit, float extra) {
  const std::shared_ptr<actor_t> actor = view.find_actor(unit);
  // The extra height is dropped too when there is no actor, so the point then lies at height 0.
  if (!actor) return 0.0f;
  const float height = actor->height() + extra;
  // A NaN from the actor's height or from the extra would otherwise spread into the world point.
  return std::isnan(height) ? 0.0f : height;
}

D3DXVECTOR3 raised_point(battle::float_point_t centre, float height) {
  const battle::world_point_t at = battle::grid_to_world(centre, height);
  return {at.x, at.y, at.z};
}

}  // namespace

std::shared_ptr<driver::node_t> make_popup(implement_t* view, const D3DXVECTOR3& position) {
  // The position is captured by value, because the caller's reference may be gone by the time the
  // command runs.
  return make_moment(view, [position] {
    core::effect_inherit_guard_t inherit;
    efEffect::PlayEffectAt(kSubjectPopup, &position);
  });
}

std::shared_ptr<driver::node_t> make_popup_sound(implement_t* view, const D3DXVECTOR3& position, bool sound) {
  return make_moment(view, [position, sound] {
    {
      // The inner block ends the guard's life before the sound is played, so the guard spans the
      // effect alone.
      core::effect_inherit_guard_t inherit;
      efEffect::PlayEffectAt(kLevelPopup, &position);
    }
    if (sound) sound::play("se076", 1.0f, 0.0f, nullptr);
  });
}

std::shared_ptr<driver::node_t> make_number_popup(implement_t* view, const D3DXVECTOR3& position, double number,
                                                  bool flag) {
  return make_moment(view, [position, number, flag] {
    efEffect::SEffectRequest request;
    request.id = number_popup_id(number, flag);
    request.position = position;
    request.scale = 1.0f;
    // The id alone carries the sign, so the number goes in as a magnitude: -12 is sent as id 705
    // with 12.
    request.param1 = efEffect::SEffectParam::FromInt(truncate_to_int32(std::fabs(number)));
    core::effect_inherit_guard_t inherit;
    efEffect::DispatchEffect(&request);
  });
}

D3DXVECTOR3 popup_point(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit, float extra) {
  return raised_point(battle::rect_center(area), popup_unit_height(view, unit, extra));
}

D3DXVECTOR3 popup_point_between(implement_t& view, const battle::grid_rect_t& first, const battle::grid_rect_t& second,
                                std::int32_t unit) {
  // The height comes from the one unit given, though the centre is taken over both areas.
  return raised_point(battle::rects_center(first, second), popup_unit_height(view, unit, 0.0f));
}

std::shared_ptr<driver::node_t> pop_level(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit,
                                          bool sound) {
  return make_popup_sound(&view, popup_point(view, area, unit, 0.0f), sound);
}

std::shared_ptr<driver::node_t> pop_hp(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit,
                                       double value, bool flag) {
  return make_number_popup(&view, popup_point(view, area, unit, 0.0f), value, flag);
}

std::shared_ptr<driver::node_t> pop_subject(implement_t& view, const battle::grid_rect_t& area, std::int32_t unit,
                                            float extra_height) {
  return make_popup(&view, popup_point(view, area, unit, extra_height));
}

std::shared_ptr<driver::node_t> pop_level_at(implement_t& view, const battle::grid_rect_t& first,
                                             const battle::grid_rect_t& second, std::int32_t unit, double value,
                                             bool flag) {
  // Shows the number effect, 704 or 705, and not the level mark 701 that pop_level uses.
  return make_number_popup(&view, popup_point_between(view, first, second, unit), value, flag);
}

}  // namespace velkor::Interface
