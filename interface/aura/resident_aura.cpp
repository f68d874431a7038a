/*
 * Starts one effect from a singly record and makes it follow the actor's figure. The constructor
 * finds the record, locates the figure, dispatches the effect and registers the aura; after that
 * advance or the pre-roll calls tick, which refreshes opacity, position and scale. Once the effect
 * is released it is not started again, and later ticks return at once.
 */
#include "interface/aura/resident_aura.h"

#include <algorithm>

#include "effect/dispatch/dispatch_effect.h"
#include "effect/effect_list.h"
#include "interface/actor/actor.h"
#include "interface/aura/aura_pre_roll.h"
#include "interface/effect/effect_tables.h"
#include "puppet/inherited_update_scope.h"
#include "scene/core/core.h"
#include "vlib/math/rounding.h"

namespace velkor::Interface {
namespace {

constexpr std::int32_t kTwinkleSinglyId = 38;

// Truncates before clamping: 0.5 gives 127, 1.2 gives 306 and so 255, and a negative opacity gives
// 0.
int effect_level(double opacity) { return std::clamp(truncate_to_int32(opacity * 255.0), 0, 255); }

bool still_listed(const efEffect::CEffect& effect) {
  // Comparing the slot with the effect itself also catches a slot that now holds a different
  // effect.
  return effect.listIndex >= 0 && efEffect::EffectSlot(static_cast<std::size_t>(effect.listIndex)) == &effect;
}

}  // namespace

pre_resident_aura_t::pre_resident_aura_t(std::int32_t singly_id) : record(find_singlyinf(singly_id)) {}

resident_aura_t::resident_aura_t(std::weak_ptr<resident_aura_t> self, core::core_t* core,
                                 const std::shared_ptr<actor_t>& actor, float scale, float particle_size,
                                 std::int32_t singly_id)
    : pre_resident_aura_t(singly_id),
      aura_t(actor, aura_extent(record, actor.get()).size, aura_extent(record, actor.get()).depth, scale,
             particle_size) {
  const std::shared_ptr<resident_aura_t> shared = self.lock();
  int found = 0;
  if (record != nullptr) {
    efEffect::SEffectRequest request;
    request.id = record->effect_id;
    float located = 0.0f;
    double opacity = 0.0;
    found = locate(request.position, located, opacity);
    if (found != 0) {
      request.scale = located * scale;
      {
        // The scope covers the dispatch, so that the effect starts in the group its actor needs:
        // attached for an ordinary actor, base for a pre-roll one.
        puppet::inherited_update_scope_t inherit(!pre_roll);
        effect.Hold(efEffect::DispatchEffect(&request));
      }
      if (effect) {
        listed = (effect->flags & efEffect::kEffectListed) != 0;
        // Without this flag the list could delete a finished effect that the aura still holds.
        if (listed) effect->flags |= efEffect::kEffectKeepOnFinish;
        effect->SetAlive(effect_level(opacity));
      }
    }
  }
  // An aura without a record or a located figure has nothing to move, so it does not join the
  // advancers.
  if (record != nullptr && found != 0 && core != nullptr && core->advancers && shared) {
    core->advancers->insert(std::static_pointer_cast<advancer::node_t>(shared));
  }
  if (pre_roll && shared) add_pre_roll_aura(std::static_pointer_cast<aura_i>(shared));
}

void resident_aura_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  // While suspended, an effect the aura drives gets a step of 0: it still follows the figure but
  // does not age. The step does not matter for a listed effect, as tick leaves its time to the
  // list.
  tick(!listed && is_suspended(pre_roll) ? 0.0 : state.elapsed);
}

void resident_aura_t::tick(double dt) {
  if (!effect) return;
  if (listed && !still_listed(*effect)) {
    effect.Reset();
    return;
  }
  D3DXVECTOR3 point(0.0f, 0.0f, 0.0f);
  float located = 0.0f;
  double opacity = 0.0;
  const int found = locate(point, located, opacity);
  if (found == 0) {
    effect.Reset();
    return;
  }
  effect->SetAlive(effect_level(opacity));
  // A negative result updates the opacity only; the effect keeps its last position and scale.
  if (found > 0) {
    effect->SetPosition(point);
    effect->SetScale(located * scale);
  }
  if (!listed) {
    // The effect's own clock moves before Update, whose false result ends it.
    effect->elapsed += dt;
    if (!effect->Update(dt)) effect.Reset();
  }
}

twinkle_aura_t::twinkle_aura_t(std::weak_ptr<twinkle_aura_t> self, core::core_t* core,
                               const std::shared_ptr<actor_t>& actor, float scale, float particle_size)
    : resident_aura_t(std::move(self), core, actor, scale, particle_size, kTwinkleSinglyId) {}

}  // namespace velkor::Interface
