#pragma once
// Drawing the effect list layer by layer.
#include <cstddef>
#include <cstdint>

namespace efEffect {

class CEffect;

// Draws the effect when it is past its start delay, has had an update, is in EffectDrawLayer and
// shares a group with EffectDrawMask.
void DrawEffect(CEffect* effect);

// DrawEffect for slots 0 to count - 1, in slot order.
void DrawLayerEffects(size_t count);

// Draws one layer's passes with the layer's device states (layers 2 and 5 also draw layer 3).
// Touches nothing when the layer has no effects to draw. Returns true.
bool DrawEffects(int layer, uint32_t drawMask);

}  // namespace efEffect
