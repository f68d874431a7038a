/*
 * Saves both volume settings on construction and restores them last on destruction, after the
 * zero-time effect update, so that whatever the update plays still meets the lowered settings.
 */
#include "interface/effect/quiet_play_guard.h"

#include "effect/effect_screen_steps.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"

namespace velkor::Interface {

quiet_play_guard_t::quiet_play_guard_t() : saved_(current_effect_volumes()) {}

quiet_play_guard_t::~quiet_play_guard_t() {
  efEffect::PrepareEffectView();
  efEffect::UpdateEffects(0.0);
  if (GetBillboardView().valid) efEffect::MarkEffectViewStale();
  set_effect_volumes(saved_);
}

}  // namespace velkor::Interface
