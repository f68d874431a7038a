/*
 * Draws one material subset in the caster or receiver pass if its mask allows that pass, handing
 * its texture and shading to the shadow effect just before the draw.
 */
#include "device/graphics/resources/d3d_effect.h"
#include "device/graphics/resources/d3d_texture.h"
#include "model/field/field_render_state.h"
#include "model/field/field_shadow.h"
#include "model/field/field_subset_drawing.h"

void DrawShadowPass(const SFieldRenderState& state, uint32_t pass, uint32_t mask, const SCommonMaterialExtend& e,
                    D3DTexture* decal, const SubsetDrawer& draw) {
  const bool casting = (pass & field_pass::kShadowCast) != 0;
  if (!(mask & (casting ? kMaterialCaster : kMaterialReceiver))) return;
  SFieldShadow* shadow = state.shadow;
  if (shadow != nullptr && shadow->effect != nullptr && shadow->effect->effect) {
    // With strength 0.7, receivers get 0.3 at alpha 1 and 1.0 at alpha 0.
    shadow->SetSubsetShading(decal != nullptr ? decal->texture.get() : nullptr, !casting,
                             casting ? 0.0f : 1.0f - e.trans_current_alpha * shadow->strength);
  }
  draw();
}
