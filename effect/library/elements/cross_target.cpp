/*
 * Spawns three shrinking target crosses and plays their sounds, with the crosses and one of the
 * sounds repeated at the same 0.1 steps.
 */
#include "effect/library/elements/cross_target.h"

#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"

namespace efEffect {

// Squeezes the whole ease into the first 0.3: t = 0.15 gives EaseRoot4(0.5), about 0.84.
float EaseRoot4Early(double t) { return t < 0.3 ? EaseRoot4(t / 0.3) : 1.0f; }

void SpawnCrossTarget(const D3DXVECTOR3& position, float scale) {
  for (int i = 0; i < 3; ++i) {
    const float half = 6.0f * scale;
    CBillboard* cross = SpawnFlashQuad(WholeTextureDesc(position, half, half, 0x78C85032, 0.0f), 1.2, "cross_01");
    if (cross == nullptr) continue;
    // Each cross shrinks from six times the scale to the scale itself.
    SetSizeTrack(*cross, EaseRoot4Early, scale, scale);
    SetEnvelope(*cross, 0.01f, 1.0f);
    DelayParticle(*cross, 0.1 * i);
  }
  PlayEffectSound("ef014", 90);
  for (int i = 0; i < 3; ++i) PlayEffectSound("ef044", 100, 0.1 * i);
  PlayEffectSound("ef109b", 100);
}

}  // namespace efEffect
