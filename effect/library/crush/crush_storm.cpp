/*
 * Plays one large combined effect of fixed size around a position. PlayCrushStorm starts the
 * central effects, then walks a square of cells and picks by distance from the centre what each
 * cell gets, with StrikeLightning building a complete strike for one cell. Parts that must start
 * late are given a negative elapsed time right after they are made.
 */
#include "effect/library/crush/crush_storm.h"

#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/crush/crush.h"
#include "effect/library/crush/crush_fields.h"
#include "effect/library/fire/fire_storm.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/sound_chord.h"
#include "effect/library/wind/tornadoes.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/lightning/thunder_ball.h"

namespace efEffect {
namespace {

constexpr double kStormDelay = 0.3;
constexpr int kStormReach = 3;

void StrikeLightning(const D3DXVECTOR3& cell) {
  const D3DXVECTOR3 top = cell + D3DXVECTOR3(0.0f, 40.0f, 0.0f);
  const D3DXVECTOR3 middle = cell + D3DXVECTOR3(0.0f, 20.0f, 0.0f);
  // The three bolts share one path from 40 units up through 20 down to the cell. The first is
  // twice as wide in its fourth argument, 0.8 against 0.4.
  for (int k = 0; k < 3; ++k) {
    auto* bolt = std::make_unique<CLightningVolt>(top, middle, cell, k == 0 ? 0.8f : 0.4f, 0.0f, 0, 1.0).release();
    bolt->taper = true;
    bolt->elapsed = -kStormDelay;
  }
  // The ring and the ball can each come back null, and the strike then goes on without that part.
  if (CBillboard* ring = SpawnBillboard("circle_11", cell, 0.69999998807907104, 6.5f, 0x806464C8, 5)) {
    DelayParticle(*ring, kStormDelay);
  }
  if (CThunderBall* ball = CThunderBall::Create(cell, 2.5f, 0.7f, true, 1.0)) ball->elapsed = -kStormDelay;
}

}  // namespace

CBillboard* SpawnWindSwirl(const D3DXVECTOR3& position, uint32_t colour, float size, int layer, double lifetime) {
  return SpawnWindRing(position, 0.0f, size, colour, layer, lifetime);
}

void PlayCrushStorm(const D3DXVECTOR3& position) {
  std::make_unique<CFireStorm>(position, false, 2.0f).release();
  std::make_unique<CGlaciation>(position, 0.6, 0.0, 1.0f).release();
  for (int dz = -kStormReach; dz <= kStormReach; ++dz) {
    for (int dx = -kStormReach; dx <= kStormReach; ++dx) {
      const D3DXVECTOR3 cell = position + D3DXVECTOR3(5.0f * dx, 0.0f, 5.0f * dz);
      // The distance is |dx| + |dz|, so the 7 x 7 square yields one centre cell, eight strikes at
      // distance 2 and twelve weaker crushes at distance 3. The four cells at distance 1 and the
      // corners beyond 3 stay empty.
      switch (std::abs(dx) + std::abs(dz)) {
        case 0:
          RaiseGroundCrush(cell, cell.y, 1.2f)->elapsed = -kStormDelay;
          break;
        case 2:
          StrikeLightning(cell);
          break;
        case 3:
          RaiseGroundCrush(cell, cell.y, 0.8f)->elapsed = -kStormDelay;
          break;
        default:
          break;
      }
    }
  }
  for (int i = 0; i < 8; ++i) {
    const double lifetime = DrawAmount() * 0.399999976f + 1.6f;
    // The swirls start 0.2 s apart, the first at once and the eighth after 1.4 s. Each draws its
    // own lifetime, 1.6 s for an amount of 0 and 2.0 s for 1.
    if (CBillboard* swirl = SpawnWindSwirl(position, 0x64FFFFFF, 30.0f, 2, lifetime)) DelayParticle(*swirl, 0.2 * i);
  }
  PlaySoundChord({"ef153", "ef931", "ef930", "ef803", "ef073", "ef810", "ef806"}, kStormDelay);
  PlaySoundChord({"ef077", "ef121"});
}

}  // namespace efEffect
