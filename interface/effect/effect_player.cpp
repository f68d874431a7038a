/*
 * Walks a prepared list of placements as one command and starts an effect for each. For a muted or
 * half play, a guard records the volume settings first, the settings are then lowered, and the
 * guard's destructor puts them back once the loop is over. Effects handed back by the dispatcher
 * go to list_returned_effect, since nothing here keeps them.
 */
#include "interface/effect/effect_player.h"

#include <optional>
#include <utility>

#include "effect/dispatch/dispatch_effect.h"
#include "interface/effect/effect_tables.h"
#include "interface/effect/quiet_play_guard.h"
#include "interface/effect/returned_effect.h"
#include "interface/effect/screen_objects.h"
#include "scene3d/effect_setting_guards.h"

namespace velkor::Interface {

effect_player_t::effect_player_t(implement_t* owner, std::pmr::vector<placement_t> placements, std::int32_t effect_id,
                                 play_volume_t volume, bool scaled)
    : moment_command_t(owner),
      placements(std::move(placements)),
      effect_id(effect_id),
      volume(volume),
      scaled(scaled) {}

void effect_player_t::execute() {
  std::optional<quiet_play_guard_t> quiet;
  if (volume != play_volume_t::normal) {
    // Must come before the settings change, because the guard's constructor records the values its
    // destructor writes back.
    quiet.emplace();
    if (volume == play_volume_t::muted) {
      set_effect_volumes({0, 0});
    } else {
      EffectVoiceVolumeScope(0.5f);
    }
  }
  for (const placement_t& entry : placements) {
    if (effect_id == kWhiteFlashEffect) {
      // The flash ignores the entry's point, so a list of three placements asks for it three
      // times.
      start_singly_flash(owner);
    } else if (effect_id != kSpecialEffect) {
      core::effect_inherit_guard_t inherit;
      if (scaled) {
        list_returned_effect(efEffect::PlayEffect(effect_id, &entry.point, entry.scale, nullptr));
      } else {
        list_returned_effect(efEffect::PlayEffectAt(effect_id, &entry.point));
      }
    }
  }
}

void start_singly_flash(implement_t* view) {
  if (view != nullptr) start_white_flash(*view, 1, 0.3);
}

}  // namespace velkor::Interface
