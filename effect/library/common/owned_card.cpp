/*
 * Makes, steps and draws a single quad that the caller holds by unique pointer, so dropping the
 * pointer ends the card. The owner calls the step and then the draw from its own update and draw,
 * and a null card passes through both without effect on any card. Time comes from the owner's
 * gated step, not directly from the frame time.
 */
#include "effect/library/common/owned_card.h"

#include "device/graphics/application/d3d_application.h"
#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "effect/billboard/primitive.h"
#include "effect/effect.h"
#include "effect/effect_globals.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {

std::unique_ptr<CBillboard> MakeTalismanCard(bool lyingFlat, const D3DXVECTOR3& at, float size, float facing,
                                             uint32_t colour, double lifetime) {
  // The width follows from the height at 55 to 164: a size of 16.4 gives a quad 5.5 wide.
  const SBillboardDesc desc = WholeTextureDesc(at, size * 55.0f / 164.0f, size, colour, facing);
  std::unique_ptr<CBillboard> card;
  if (lyingFlat) {
    card = std::make_unique<CPrimitive>(desc, kCardLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime);
  } else {
    card = std::make_unique<CBillboard>(desc, kCardLayer, lifetime);
  }
  LoadEffectTexture(&card->texture, "fuda");
  card->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.95f}};
  return card;
}

void AdvanceOwnedCard(const CEffect& owner, CBillboard* card, double dt) {
  if (card == nullptr) return;
  const double step = GatedStep(owner, dt);
  card->elapsed += step;
  card->Update(step);  // the card ends with its effect, whatever this says
}

bool DrawOwnedCard(CBillboard* card) {
  const velkor::graphic::lighting_guard_t unlit;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3D_SetTransform(D3DTS_WORLD, &identity);
  if (card == nullptr) return true;
  // Blending ZERO with INVSRCCOLOR keeps only the background times one minus the source: a source
  // channel of 0.25 leaves 75 % of what is behind, and a black texel changes nothing.
  if (card->layer == kDarkeningLayer) {
    // Destroyed in reverse: the destination blend is restored first.
    const velkor::graphic::given_state_guard_t<D3DRS_SRCBLEND> source(D3DBLEND_ZERO);
    const velkor::graphic::dest_blend_guard_t destination(D3DBLEND_INVSRCCOLOR);
    card->Draw();
  } else {
    card->Draw();
  }
  return true;
}

}  // namespace efEffect
