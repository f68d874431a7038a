/*
 * Builds the crawling lightning bomb and the shared cross sparkle. The bomb's Update turns elapsed
 * time into ticks at three separate rates and spawns arcs over a sphere, arcs out of the centre
 * and flying sparkles, none of which it keeps. Its ring is started once in the constructor.
 * SpawnCrossSparkle stands apart from the bomb and layers two billboards that share one life and
 * delay.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/lightning/lightning_run.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr double kSphereArcPeriod = 0.02;
constexpr double kRadialArcPeriod = 0.01;
constexpr double kSparklePeriod = 0.005;
constexpr float kBombQuarterTurn = 1.5707964f;
constexpr int kCrossSparkleLayer = 5;

// ±(pi/2 + pi/2 u), u drawn before the sign bit (1: plus).
float SignedSweep() {
  const float sweep = kBombQuarterTurn + kBombQuarterTurn * DrawAmount();
  return (velkor::random_u32() & 1u) != 0 ? sweep : -sweep;
}

D3DXVECTOR3 RandomDirectionBelowOne() {
  const float yaw = kFullTurn * DrawBelowOne();
  const float pitch = kFullTurn * DrawBelowOne();
  return DirectionFromAngles(yaw, pitch);
}

}  // namespace

CThunderBomb::CThunderBomb(const D3DXVECTOR3& centerIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      center(centerIn),
      scale(scaleIn) {
  SpawnCylinderWaveNoZ(center, 0x00969632, 20.0f * scale, 0xFFC85032, 1.0f, 0.8);
}

void CThunderBomb::SphereArc(double tickTime) {
  // The sphere swells from 40 % to full size over the bomb's duration: a tick at 0.35 s of 0.7 s
  // gives 0.7. Both width and radius take this factor, so early arcs are thinner as well as closer
  // in. The duration is a divisor and must stay above zero.
  const auto growth = static_cast<float>(std::min(1.0, 0.4 + 0.6 * tickTime / duration));
  const double life = 0.2 + 0.15 * DrawAmount();
  const float window = 0.4f + 0.4f * DrawAmount();
  const float width = 2.0f * scale * (0.1f + 0.1f * DrawAmount()) * growth;
  const float radius = 5.0f * scale * (0.9f + 0.2f * DrawAmount()) * growth;
  const float yaw = kFullTurn * DrawAmount();
  const float pitch = kFullTurn * DrawAmount();
  const float yawSweep = SignedSweep();
  const float pitchSweep = SignedSweep();
  const D3DXVECTOR3 start = center + radius * DirectionFromAngles(yaw, pitch);
  // The bend takes half of both sweeps at the same radius, so it lies on the sphere too and the
  // arc bows around it instead of cutting through.
  const D3DXVECTOR3 bend = center + radius * DirectionFromAngles(yaw + yawSweep / 2.0f, pitch + pitchSweep / 2.0f);
  const D3DXVECTOR3 end = center + radius * DirectionFromAngles(yaw + yawSweep, pitch + pitchSweep);
  auto* arc = new CLightningRun("thunder_04", start, bend, end, width, scale, 15, life, window);
  arc->depthTest = false;
}

void CThunderBomb::RadialArc() {
  // Unlike the sphere arcs, this factor is random and not tied to time, so long arcs can shoot out
  // from the first tick.
  const float growth = 0.8f + 0.4f * DrawAmount();
  const double life = 0.2 + 0.15 * DrawAmount();
  const float width = 2.0f * scale * (0.1f + 0.1f * DrawAmount()) * growth * 1.5f;
  const float radius = 5.0f * scale * (0.9f + 0.2f * DrawAmount()) * growth;
  // The far end lies five radii out. The bend is the midpoint pushed one radius in a random
  // direction, which keeps the arc from being straight.
  const D3DXVECTOR3 outer = center + 5.0f * radius * RandomDirectionBelowOne();
  const D3DXVECTOR3 bend = (center + outer) / 2.0f + radius * RandomDirectionBelowOne();
  auto* arc = new CLightningRun("thunder_04", center, bend, outer, width, scale, 20, life, 0.4f);
  arc->depthTest = false;
}

void CThunderBomb::Sparkle(uint64_t tickInUpdate) {
  const double life = 0.5 + 0.3 * DrawAmount();
  // The tick number restarts with each update, so size and colour depend on the place within it.
  // An update of four ticks gives half, full, half and full factors, with the first two sparkles
  // in one colour and the last two in the other.
  const float halfSize = (1.0f + DrawAmount()) * scale * (tickInUpdate % 2 != 0 ? 1.0f : 0.5f);
  const float distance = (4.0f + 3.0f * DrawAmount()) * scale;
  const D3DXVECTOR3 target = center + distance * RandomDirectionBelowOne();
  CBillboard* sparkle =
      SpawnBallSparkle(center, halfSize, target, tickInUpdate < 2 ? 0xFFC85032 : 0xFF969632, life);
  if (sparkle != nullptr) sparkle->depthTest = false;
}

bool CThunderBomb::Update(double dt) {
  // The time at which this update began; elapsed already includes dt. With elapsed 0.10 and dt
  // 0.04, two sphere ticks are placed at 0.06 and 0.08.
  const double from = elapsed - dt;
  const uint64_t sphereArcs = TickCount(elapsed, dt, kSphereArcPeriod);
  for (uint64_t k = 0; k < sphereArcs; ++k) SphereArc(from + kSphereArcPeriod * static_cast<double>(k));
  const uint64_t radialTicks = TickCount(elapsed, dt, kRadialArcPeriod);
  for (uint64_t k = 0; k < radialTicks; ++k) {
    // A coin toss thins the 0.01 s ticks to about half, so the arcs come at uneven intervals,
    // around 50 a second.
    if ((velkor::random_u32() & 1u) != 0) RadialArc();
  }
  const uint64_t sparkles = TickCount(elapsed, dt, kSparklePeriod);
  for (uint64_t k = 0; k < sparkles; ++k) Sparkle(k);
  // The end is tested after spawning, so the last update still gives out its ticks.
  return elapsed < duration;
}

void SpawnCrossSparkle(const D3DXVECTOR3& position, uint32_t colour, double lifetime, float halfSize, float rotation,
                       double delay) {
  const SBillboardDesc crossDesc = WholeTextureDesc(position, 0.0f, 0.0f, colour, rotation);
  if (CBillboard* cross =
          RegisterWithTexture(std::make_unique<CBillboard>(crossDesc, kCrossSparkleLayer, lifetime), "cross_01")) {
    // The cross starts from size zero and its ease carries it out and back. It is made apart from
    // the halo, so failing to register one does not stop the other.
    SetSizeTrack(*cross, EaseSineArc, halfSize, halfSize);
    SetEnvelope(*cross, 0.1f, 0.6f);
    cross->depthTest = false;
    DelayParticle(*cross, delay);
  }
  // The halo keeps the colour but a third of the alpha: 0xFF becomes 0x55, and an alpha below 3
  // becomes 0.
  const uint32_t haloColour = (colour & 0x00FFFFFFu) | (((colour >> 24) / 3) << 24);
  const SBillboardDesc haloDesc = WholeTextureDesc(position, 0.3f * halfSize, 0.3f * halfSize, haloColour, 0.0f);
  if (CBillboard* halo =
          RegisterWithTexture(std::make_unique<CBillboard>(haloDesc, kCrossSparkleLayer, lifetime), "circle_01")) {
    SetSizeTrack(*halo, EaseSineArc, 0.4f * halfSize, 0.4f * halfSize);
    SetEnvelope(*halo, 0.1f, 0.6f);
    halo->depthTest = false;
    DelayParticle(*halo, delay);
  }
}

}  // namespace efEffect
