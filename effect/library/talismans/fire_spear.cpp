/*
 * Runs one blade through rise, hover and throw, driven by a single fraction u of the total time.
 * Update moves the owned card to PointAt(u), lays the trail, and fires the throw and impact events
 * as the clock passes them. Time tests compare this frame's end with its start, so an event needs
 * no flag to say it has happened. The trail reuses PointAt for past moments, which keeps the smoke
 * on the path the sprite took.
 */
#include "effect/library/talismans/fire_spear.h"

#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/fire/fire.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/common/owned_card.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/flashes/strike_flash.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kSpearLayer = 5;
constexpr double kFlyingTrailTick = 0.025;
constexpr double kHoveringTrailTick = 0.15;
constexpr uint32_t kTrailRings = 0x78C85032;
constexpr uint32_t kPlainRings = 0x786464C8;

// Eight cells of width 0.125 fill one row of the texture exactly, so cellWidth, columns and
// frameCount have to change together.
SSpriteSheet BladeSheet() {
  SSpriteSheet sheet;
  sheet.mode = SSpriteSheet::kLoop;
  sheet.duration = 0.7;
  sheet.cellWidth = 0.125f;
  sheet.cellHeight = 1.0f;
  sheet.columns = 8;
  sheet.rows = 1;
  sheet.frameCount = 8;
  sheet.firstFrame = 0;
  sheet.easing = EaseLinear;
  return sheet;
}

}  // namespace

CFireSpear::CFireSpear(const char* texture, const D3DXVECTOR3& spawn, const D3DXVECTOR3& hold,
                       const D3DXVECTOR3& target, float sizeIn, float impactSizeIn, int32_t ringBurstsIn,
                       double riseTime, double holdTime, double throwTime, double trailStartIn)
    : CEffect(kCardLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppend),
      totalTime(riseTime + holdTime + throwTime),
      trailStart(trailStartIn),
      riseFraction(static_cast<float>(riseTime / totalTime)),
      throwFraction(static_cast<float>((riseTime + holdTime) / totalTime)),
      spawnPoint(spawn),
      holdPoint(hold),
      targetPoint(target),
      size(sizeIn),
      impactSize(impactSizeIn),
      ringBursts(ringBurstsIn),
      hasTrail(trailStartIn >= 0.0) {
  const D3DXVECTOR3 path = targetPoint - holdPoint;
  D3DXVec3Normalize(&direction, &path);
  const SBillboardDesc desc = WholeTextureDesc(spawnPoint, size * 14.0f / 97.0f, size, 0xFFFFFFFF, 0.0f);
  card = std::make_unique<CPRSprite>(desc, kCardLayer, false, direction, totalTime);
  card->faceCameraAroundAxis = true;
  card->sheet = BladeSheet();
  LoadEffectTexture(&card->texture, texture);
  // Fades in over the rise and out in the last hundredth of the flight.
  card->alphaTrack = {MotionEnvelope1, EaseLinear, {riseFraction}, {0.99f}};
}

// The first test also guards its own division: with a riseFraction of zero, no u of zero or more
// passes it.
D3DXVECTOR3 CFireSpear::PointAt(float u) const {
  if (u < riseFraction) return spawnPoint + (holdPoint - spawnPoint) * (u / riseFraction);
  if (u < throwFraction) return holdPoint;
  // No throw time: the throw is over as soon as it starts, never 0/0.
  if (!(throwFraction < 1.0f)) return targetPoint;
  return holdPoint + (targetPoint - holdPoint) * ((u - throwFraction) / (1.0f - throwFraction));
}

bool CFireSpear::Update(double dt) {
  const double e = elapsed;
  const float u = FlightShare(e, totalTime);
  if (card != nullptr) {
    AdvanceOwnedCard(*this, card.get(), dt);
    card->position = PointAt(u);
  }
  if (hasTrail) {
    // True in the frame whose span crosses trailStart, so the sounds play once while the trail
    // goes on in later frames.
    if (e >= trailStart && e - dt < trailStart) {
      PlayEffectSound("ef063", 100);
      PlayEffectSound("ef064", 100);
    }
    if (e >= trailStart) SpawnTrail(e, dt, u);
  }
  const double throwStart = static_cast<double>(throwFraction) * totalTime;
  if (e >= throwStart && e - dt < throwStart) {
    if (ringBursts > 0) {
      for (int32_t i = 0; i < ringBursts; ++i) SpawnRings(0.1 * i, hasTrail ? kTrailRings : kPlainRings);
      PlayEffectSound("ef044", 100);
    }
    PlayEffectSound("ef037", 100);
  }
  // The impact and the false return come in the same call, so the effect ends with its burst and
  // does not repeat it.
  if (u >= 1.0f && impactSize > 0.0f) Impact();
  return u < 1.0f;
}

void CFireSpear::SpawnTrail(double e, double dt, float u) const {
  const double interval = u >= throwFraction ? kFlyingTrailTick : kHoveringTrailTick;
  // Counted one frame behind: the points of the span before this frame's.
  const uint64_t points = TickCount(e - dt, dt, interval);
  for (uint64_t j = 0; j < points; ++j) {
    // With e = 1.0, dt = 0.05 and an interval of 0.025, points 0 and 1 are due at 0.95 and 0.975,
    // and their puffs get ages of 0.05 and 0.025. Long frames therefore leave no gaps in the
    // trail.
    const double t = e - dt + static_cast<double>(j) * interval;
    const D3DXVECTOR3 at = PointAt(FlightShare(t, totalTime));
    for (int k = 0; k < 8; ++k) {
      // Already aged by the time since it was due.
      SpawnFireSmoke(at + direction * (0.125f * size * k), 0xC8C85032, 0.4, 0.2f * size, true, e - t, 5.0f,
                     kSpearLayer);
    }
  }
}

void CFireSpear::SpawnRings(double delay, uint32_t colour) const {
  if (CPrimitive* flash = SpawnPrimitive("circle_04", holdPoint, 0.6, 4.5f * size, 0x646464C8, &direction)) {
    flash->depthTest = false;
    DelayParticle(*flash, delay);
  }
  for (int k = 0; k < 5; ++k) {
    // t runs from 0 to 0.8, so the rings sit up to 0.4 * size ahead of the hold point, their end
    // sizes fall from 1.5 to 1.38 * size, and the last starts 0.04 s after the first.
    const float t = static_cast<float>(k) / 5.0f;
    const D3DXVECTOR3 at = holdPoint + direction * (0.5f * size * t);
    const float rotation = DrawAmount() * kFullTurn;
    CPrimitive* ring = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(at, 0.0f, 0.0f, colour, rotation), kSpearLayer, true,
                                     direction, 0.6),
        "wind_00");
    if (ring == nullptr) continue;
    const float end = 1.5f * size * (1.0f - 0.1f * t);
    SetSizeTrack(*ring, EaseSqrt, end, end);
    SetEnvelope(*ring, 0.0f, 0.7f);
    ring->depthTest = false;
    DelayParticle(*ring, delay + 0.05 * t);
  }
}

// The trail decides the kind of hit: a spear with one leaves a fire at the target, a spear without
// one gives two flashes and a single sound.
void CFireSpear::Impact() const {
  const float i = impactSize;
  if (hasTrail) {
    new CFire(targetPoint, 3.0f * i / 6.0f, 3.0f * i / 6.0f, 0.45f * i / 6.0f, 9.0f * i / 6.0f, 13, 0xA0C85032,
              0xC8F0321F, true, 0.035, 1.4);
    SpawnBillboardQuickGrow("circle_11", targetPoint + D3DXVECTOR3(0.0f, 0.5f * i, 0.0f), 0.7, 2.5f * i, 0x64C85032,
                            kSpearLayer);
    for (const char* name : {"ef063", "ef064", "ef704", "ef703"}) PlayEffectSound(name, 100);
  } else {
    SpawnStrikeFlash(targetPoint, i);
    SpawnCircleFlash(targetPoint, 0xF0C85032, i, 1, 1.0f, 0.0);
    PlayEffectSound("sb020", 100);
  }
}

bool CFireSpear::Draw() { return DrawOwnedCard(card.get()); }

}  // namespace efEffect
