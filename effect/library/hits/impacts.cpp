/*
 * Builds two timed impacts out of other effects. CWaveImpact sends out cylinder waves, the first
 * from its constructor and the later ones from Update. CDirImpact shoots a launch cone when
 * constructed, and its Update then places spike rings near the point and a march of shrinking
 * cones along the direction. Both turn elapsed time into whole ticks with TickCount, so a long
 * frame can spawn several parts in one update, and both use public counters to decide when Update
 * returns false.
 */
#include "effect/library/hits/impacts.h"

#include <algorithm>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/rotating/cone_blasts.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kDirImpactLayer = 5;
constexpr double kSpikePeriod = 0.07;
constexpr double kConePeriod = 0.04;
constexpr int32_t kSpikeRings = 4;
constexpr int32_t kMarchingCones = 8;

}  // namespace

CWaveImpact::CWaveImpact(const D3DXVECTOR3& positionIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppendOnOverlay),
      position(positionIn),
      scale(scaleIn) {
  // The body runs after the default member initialisers, so the first wave already has its colours
  // and lifetime. Values a caller sets afterwards reach only the later waves.
  SpawnWave();
  ++waves_started;
}

CWaveImpact::~CWaveImpact() { ReleaseEffectResources(held); }

void CWaveImpact::SpawnWave() {
  SpawnCylinderWave(position, ring_top_color, scale, ring_bottom_color, 1.0f, wave_lifetime);
}

bool CWaveImpact::Update(double dt) {
  const uint64_t ticks = TickCount(elapsed, dt, wave_interval);
  for (uint64_t i = 0; i < ticks; ++i) {
    SpawnWave();
    // The counter starts at 1 and the constructor raises it to 2, so with wave_count 3 the first
    // tick brings it to 3 and ends the effect, two waves having been sent.
    ++waves_started;
    if (waves_started >= wave_count) return false;
  }
  return true;
}

CDirImpact::CDirImpact(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, float lengthIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      direction(directionIn),
      length(lengthIn) {
  const float l = length;
  SpawnOrangeCone({position + 0.5f * l * direction, D3DXVECTOR3(0.3f * l, -0.5f * l, 0.3f * l),
                   position + 2.0f * l * direction, D3DXVECTOR3(0.0f, -2.0f * l, 0.0f), direction, 0.56, 0.0f,
                   0.0});
  PlayEffectSound("ef073", 100);
  PlayEffectSound("ef044", 100);
}

bool CDirImpact::SpawnSpikeRing() {
  const D3DXVECTOR3 centre = position + 0.2f * length * direction;
  const float h = length / 2.0f;
  SEffectModelDesc desc;
  desc.position = centre;
  desc.scale = D3DXVECTOR3(h, 0.0f, h);
  desc.angle = kFullTurn * DrawAmount();
  desc.colourA = desc.colourB = 0xFF6464C8;
  const float window[4] = {0.0f, 0.01f, 3.0f, 0.8f};
  std::copy(window, window + 4, desc.window);
  auto ring = std::make_unique<CEffectModel>(desc, kDirImpactLayer, 0.4);
  // On failure the unique_ptr still owns the ring, so it is destroyed here and ring_count stays
  // unchanged.
  if (!ring->model.CreateCylinder(16, 1.0f, 1.0f)) return false;
  LoadEffectTexture(&ring->texture, "effect01");
  // The ring starts flat with radius h and heads for zero radius and height 6h. A length of 2
  // gives h = 1 and a final height of 6.
  ring->scaleTrack = {MotionLerp3, EaseSqrt, {0.0f, 6.0f * h, 0.0f}, {}};
  ring->windowTrack = {MotionLerp4, EaseSqrt, {0.0f, 0.0f, 1.0f, 1.0f}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.6f}};
  const float_color_t lilac = {100.0f / 255.0f, 100.0f / 255.0f, 200.0f / 255.0f, 0.0f};
  ring->model.SetColorGradient(lilac, lilac, EaseLinear);
  ring->start.colourA = WithAlpha(ring->start.colourA, 30);
  ring->start.colourB = WithAlpha(ring->start.colourB, 60);
  ring->upAligned = true;
  ring->axis = direction;
  ring.release();

  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(centre, 0.0f, 0.0f, 0x646464C8, 0.0f), kDirImpactLayer,
                                           true, direction, static_cast<double>(0.4f));
  if (CPrimitive* flat = RegisterWithTexture(std::move(made), "circle_11")) {
    SetSizeTrack(*flat, EaseSqrt, 1.3f * h, 1.3f * h);
    SetEnvelope(*flat, 0.2f, 0.3f);
  }
  ++ring_count;
  return true;
}

// The number of cones already made is k. The stopping point moves from 0.25 of the length at k = 0
// to 1.125 at k = 7, while g shrinks the cone from 1 to 5/12.
bool CDirImpact::SpawnMarchingCone() {
  const float k = static_cast<float>(cone_count);
  const float l = length;
  const D3DXVECTOR3 stop = position + (k + 2.0f) * l / 8.0f * direction;
  const float g = (12.0f - k) / 12.0f;
  const CEffectModel* cone =
      SpawnOrangeCone({stop + 0.4f * l * direction, D3DXVECTOR3(0.2f * l * g, -8.0f * g, 0.2f * l * g), stop,
                       D3DXVECTOR3(1.2f * l * g, -2.0f * g, 1.2f * l * g), direction, 0.4, 0.6f, 0.0});
  if (cone == nullptr) return false;
  ++cone_count;
  return true;
}

bool CDirImpact::Update(double dt) {
  // Rings go first because the cone loop below can end the effect in the same update. Four rings
  // at 0.07 s are due by 0.28 s, ahead of the eighth cone at 0.32 s.
  if (ring_count < kSpikeRings) {
    const uint64_t ticks = TickCount(elapsed, dt, kSpikePeriod);
    for (uint64_t i = 0; i < ticks && ring_count < kSpikeRings; ++i) {
      if (!SpawnSpikeRing()) return false;
    }
  }
  const uint64_t ticks = TickCount(elapsed, dt, kConePeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    if (!SpawnMarchingCone()) return false;
    if (cone_count >= kMarchingCones) return false;
  }
  return true;
}

}  // namespace efEffect
