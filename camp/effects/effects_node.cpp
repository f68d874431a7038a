/*
 * Keeps one node that updates and draws the effects, and removes it once its time is up and no
 * effect slot is in use. Asking for the node again reuses the live one.
 */
#include "camp/effects/effects_node.h"

#include <algorithm>

#include "camp/effects/effect_camera.h"
#include "camp/effects/effect_layers.h"
#include "camp/system/camp_system.h"
#include "effect/effect_lights.h"
#include "effect/effect_list.h"
#include "effect/effect_update.h"
#include "effect/resources/billboard_view.h"

namespace velkor::camp {
namespace {

constexpr double kLingerSeconds = 1.0;

// Weak, so this static does not keep a removed node alive.
std::weak_ptr<effects_t>& current_node() {
  static std::weak_ptr<effects_t> node;
  return node;
}

// With 100 slots and 97 free, three effects still run.
bool effects_listed() { return efEffect::EffectSlotCount() > efEffect::FreeEffectSlots().size(); }

}  // namespace

void effects_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  remaining -= state.elapsed;
  if (remaining <= 0.0) {
    if (effects_listed()) {
      // Time is up but effects remain, so the node gets one more second and checks again after it.
      remaining = kLingerSeconds;
      return;
    }
    suicide();
    return;
  }
  GetBillboardView().Update();
  efEffect::CLight::ApplyLights();
  efEffect::UpdateEffects(state.elapsed);
  clear_effect_frame_requests();
}

void effects_t::draw(const draw::bone_t&) {
  with_effect_camera([] { draw_effect_layers(); });
}

std::shared_ptr<effects_t> ensure_effects_node(system_t& scene, double seconds) {
  std::shared_ptr<effects_t> node = current_node().lock();
  if (!node || node->owner == nullptr) {
    node = std::make_shared<effects_t>();
    // Both list pointers share the node's single reference count, each aimed at a different base.
    scene.advancers->insert(std::shared_ptr<advancer::node_t>(node, static_cast<advancer::node_t*>(node.get())));
    scene.draws->insert(std::shared_ptr<draw::node_t>(node, static_cast<draw::node_t*>(node.get())));
    scene.owned->attach(node);
    current_node() = node;
  }
  scene.effects_used = true;
  // Never shortens: 12 seconds left stays 12 when 10 are asked for.
  node->remaining = std::max(node->remaining, seconds);
  return node;
}

}  // namespace velkor::camp
