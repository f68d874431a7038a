/*
 * Three one-call bursts that combine waves, billboards, petals and sounds. The functions hold no
 * state and return nothing; the parts they create run on by themselves. Staggered timing comes
 * from giving a part a negative age as soon as it is made.
 */
#include "effect/library/hits/skill_hit_bursts.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/hits/composite_hits.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/petals/sakura.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kBurstLayer = 5;
constexpr int kShockPuffs = 8;

}  // namespace

void SpawnSmokeShockBurst(const D3DXVECTOR3& position, float scale) {
  SpawnCylinderWave(position, 0x96FFFFFF, 4.0f * scale, 0x00FFFFFF, 1.0f, 0.6);
  for (int i = 0; i < kShockPuffs; ++i) {
    // Angle and distance are drawn separately, which places a puff within `scale` of the centre on
    // the ground plane for draws up to 1, lifted by 0.3 of the scale.
    const float a = DrawBelowOne() * kFullTurn;
    const float r = DrawAmount() * scale;
    const D3DXVECTOR3 at(position.x + r * std::cos(a), position.y + 0.3f * scale, position.z + r * std::sin(a));
    CBillboard* puff = SpawnBillboard("smoke_00", at, 0.8, 1.5f * scale, 0x96B4B4B4, kBurstLayer);
    // A negative age holds the puff back: the first starts at once and the eighth 0.14 s later.
    if (puff != nullptr) puff->elapsed = -0.02 * i;
  }
  for (const char* sound : {"ef048", "ef075", "ef063", "ef064", "ef704"}) PlayEffectSound(sound, 100);
}

void SpawnRotateBlowBurst(const D3DXVECTOR3& position, float scale) {
  SpawnBillboardQuickGrow("ball_05", position, 0.4, 2.0f * scale, 0xC8FFC864, kBurstLayer);
  SpawnCylinderWaveNoZ(position, 0x64C86432, 3.0f * scale, 0x00C86432, 1.0f, 0.5);
}

}  // namespace efEffect

namespace efEffect {

void SpawnMapleLeafHit(const D3DXVECTOR3& position, float size) {
  SpawnSparkShineHit(position, 0.7f * size, 0.0f);
  SpawnCircleFlash(position, 0xF0C85032, size, 1, 1.0f, 0.0);
  // One shower per entry, so repeating a colour doubles its share of the leaves.
  constexpr uint32_t kLeafColours[] = {0xC8FFFFFF, 0xC8FFFFFF, 0xFFC83232, 0xFFC83232};
  for (uint32_t colour : kLeafColours) {
    new CSakura("maple", position, 0.3f * size, colour, 1.5f * size, 30, position.y - size, 2, true, 1.5, 0.0);
  }
}

}  // namespace efEffect
