/*
 * Runs the pre-roll auras and the effects forward by 30 steps of 1/30 s, one second in all, within
 * a single call. Each step ticks the auras before it updates the effects, and the global update
 * mask is borrowed for the effects and put back at the end.
 */
#include "interface/state/prewarm_effects.h"

#include <cstdint>

#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"
#include "interface/aura/aura.h"
#include "interface/aura/aura_pre_roll.h"

namespace velkor::Interface {
namespace {

constexpr int kSteps = 30;
constexpr double kStep = 1.0 / 30.0;
// -3 is 0xFFFFFFFD: every bit set except bit 1.
constexpr std::uint32_t kAllButAttached = static_cast<std::uint32_t>(-3);

void tick_pre_roll_auras() {
  std::vector<std::weak_ptr<aura_i>>& list = aura_pre_roll_list();
  for (std::size_t i = 0; i < list.size();) {
    if (const std::shared_ptr<aura_i> aura = list[i].lock()) {
      aura->tick(kStep);
      ++i;
    } else {
      // The index stays put, because the next aura has just moved into this place.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace

void prewarm_effects() {
  const std::uint32_t saved = efEffect::EffectUpdateMask;
  for (int step = 0; step < kSteps; ++step) {
    tick_pre_roll_auras();
    efEffect::EffectUpdateMask = kAllButAttached;
    efEffect::PrepareEffectView();
    efEffect::UpdateEffects(kStep);
    SBillboardView& view = GetBillboardView();
    // Marks the shared billboard view as not valid, so the one prepared for this step is not taken
    // as current afterwards.
    if (view.valid) view.valid = false;
  }
  efEffect::EffectUpdateMask = saved;
}

}  // namespace velkor::Interface
