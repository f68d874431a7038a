/*
 * Draws the listed effects of one layer in slot order. DrawEffects publishes the layer and mask in
 * globals, then each pass walks the slots and DrawEffect skips the effects that do not match them.
 * Layers 1 and 4 are drawn twice, and layers 2 and 5 are followed by a pass over layer 3.
 */
#include "effect/effect_draw.h"

#include "device/graphics/drawing/graphic_matrix.h"
#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/effect_layer_states.h"
#include "effect/effect_list.h"
#include "effect/effect_view_hooks.h"

namespace efEffect {
namespace {

constexpr int kSharedLayer = 3;  // drawn again after layers 2 and 5

bool DrawsSharedLayer(int layer) { return layer == 2 || layer == 5; }

bool NothingToDraw(int layer) {
  // An empty layer 2 still has work to do while layer 3 holds an effect.
  if (EffectLayerCount(layer) == 0 &&
      !(DrawsSharedLayer(layer) && EffectLayerCount(kSharedLayer) != 0)) {
    return true;
  }
  return EffectSlotCount() == FreeEffectSlots().size();
}

void DrawPass() { DrawLayerEffects(EffectSlotCount()); }

void DrawSharedLayerPass(int layer) {
  EffectDrawLayer = kSharedLayer;
  DrawPass();
  EffectDrawLayer = layer;
}

}  // namespace

void DrawEffect(CEffect* effect) {
  if (effect == nullptr || effect->elapsed < 0.0 || !(effect->drawMask & EffectDrawMask) ||
      effect->layer != EffectDrawLayer || !(effect->flags & kEffectUpdated)) {
    return;
  }
  effect->Draw();
}

void DrawLayerEffects(size_t count) {
  for (size_t i = 0; i < count; ++i) DrawEffect(EffectSlot(i));
}

bool DrawEffects(int layer, uint32_t drawMask) {
  if (NothingToDraw(layer)) return true;
  const effect_view_hooks_t& hooks = effect_view_hooks();
  if (hooks.refresh_billboard_view) hooks.refresh_billboard_view();
  {
    velkor::graphic::world_matrix_guard_t world;
    EffectDrawLayer = layer;
    EffectDrawMask = drawMask;
    {
      // The inner scope puts the device states back before the switch, so layer 4's first pass has
      // them and its second does not.
      effect_layer_states_t states(layer);
      DrawPass();
    }
    switch (layer) {
      case 1:
      case 4: DrawPass(); break;
      case 2:
      case 5: DrawSharedLayerPass(layer); break;
      default: break;
    }
  }
  if (hooks.mark_billboard_view_stale) hooks.mark_billboard_view_stale();
  return true;
}

}  // namespace efEffect
