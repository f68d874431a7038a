/*
 * Builds one machine-gun shot. SpawnMachineGunShot lays two flashes, five sparks and a glow that
 * run on their own, then creates a CMachineGun, whose constructor sends off the tracer and keeps a
 * beam quad for itself. The beam does not go through RegisterWithTexture as the tracer does, so
 * CMachineGun::Update steps it by hand, and GetScreenRects derives the reported rectangle from its
 * current state.
 */
#include "effect/library/hits/machine_gun.h"

#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/library/common/screen_rect.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kMachineGunLayer = 5;
constexpr double kMachineGunShotLife = 0.25;

void SpawnMachineGunFlash(const char* texture, const D3DXVECTOR3& at, float scale) {
  const float rotation = kFullTurn * DrawAmount();
  CBillboard* flash = SpawnFlashQuad(WholeTextureDesc(at, 0.0f, 0.0f, 0xFFFF5032, rotation), kMachineGunShotLife, texture);
  if (flash == nullptr) return;
  SetSizeTrack(*flash, EaseRoot4, scale, scale);
  SetEnvelope(*flash, 0.2f, 0.65f);
}

}  // namespace

CMachineGun::CMachineGun(const D3DXVECTOR3& position, float headingIn, float halfHeight, float length,
                         double lifetimeIn, double initialElapsed)
    : CEffect(kMachineGunLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      lifetime(lifetimeIn),
      heading(headingIn) {
  elapsed = initialElapsed;
  SBillboardDesc beamDesc = WholeTextureDesc(position, 0.0f, halfHeight, 0xC8FFFFFF, 0.0f);
  beamDesc.pivotX = -heading;
  beam = std::make_unique<CBillboard>(beamDesc, kMachineGunLayer, lifetime);
  beam->sizeTrack = {MotionLerp2, EaseLinear, {length, halfHeight}, {}};

  auto made = std::make_unique<CBillboard>(
      WholeTextureDesc(position, halfHeight, 0.25f * halfHeight, 0xC8C86432, 0.0f), kMachineGunLayer, lifetime);
  if (CBillboard* tracer = RegisterWithTexture(std::move(made), "ball_03")) {
    // The heading acts along x alone: heading -1 and length 10 put the tracer's end 10 to the
    // negative side, at the same y and z.
    const D3DXVECTOR3 end = position + D3DXVECTOR3(heading * length, 0.0f, 0.0f);
    tracer->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
    SetEnvelope(*tracer, 0.1f, 0.9f);
    tracer->depthTest = false;
  }
  PlayEffectSound("ef044", 100);
}

bool CMachineGun::Update(double dt) {
  // A shot created with an elapsed time at or beyond its lifetime ends here without stepping the
  // beam.
  if (beam == nullptr || elapsed >= lifetime) return false;
  const double step = GatedStep(*this, dt);
  beam->elapsed += step;
  return beam->Update(step);
}

void CMachineGun::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (beam == nullptr) return;
  float r[4];
  beam->GetScreenRect(r);
  // Taken once, before either edge moves, so both lose the same amount: edges at 100 and 200 give
  // an inset of 20 and become 120 and 180.
  const float inset = 0.2f * (r[3] - r[1]);
  r[1] += inset;
  r[3] -= inset;
  const float middle = (r[0] + r[2]) / 2.0f;
  // A heading of zero counts as positive and keeps the half from r[0] to the middle.
  if (heading >= 0.0f) {
    r[2] = middle;
  } else {
    r[0] = middle;
  }
  rects.push_back(ToScreenRect(r));
}

CMachineGun* SpawnMachineGunShot(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  SpawnMachineGunFlash("hit1", p, s);
  SpawnMachineGunFlash("shine_00", p, s);
  for (int i = 0; i < 5; ++i) {
    // A draw of 0.5 gives a spark that lives 0.3 s with a half size of 0.15.
    const double lifetime = 0.25 + 0.1 * DrawAmount();
    const float half = 0.1f + 0.1f * DrawAmount();
    SpawnBallSpark(p, 0xC8C85032, lifetime, s, half, false);
  }
  if (CBillboard* glow = SpawnFlashQuad(WholeTextureDesc(p, 3.0f * s, 3.0f * s, 0x46C85032, 0.0f), kMachineGunShotLife,
                                        "ball_02")) {
    SetEnvelope(*glow, 0.05f, 0.7f);
  }
  // Only the x component of the request's direction is used, as the heading. release() lets the
  // effect outlive this call.
  return std::make_unique<CMachineGun>(p, request.direction.x, 0.25f * s, request.param1.AsFloat(), kMachineGunShotLife,
                                       request.start)
      .release();
}

}  // namespace efEffect
