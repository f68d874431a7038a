/*
 * Runs a timed barrage from one controller. Update advances an undrawn carrier billboard, then
 * spawns bolts and bursts inside their own time windows, counting ticks so that the rate does not
 * depend on the frame rate. The carrier supplies the screen rectangle and also marks the effect as
 * alive, and the held texture lasts until the destructor has started the field fade.
 */
#include "effect/library/fire/special_fire.h"

#include <cmath>

#include "device/graphics/application/d3d_application.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/carrier_rect.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/fire/fire_bolt.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/screen_fade_lights.h"
#include "effect/library/crush/stone_bursts.h"
#include "effect/library/crush/stone_impact.h"
#include "effect/library/common/tick_count.h"
#include "effect/resources/held_texture.h"

namespace efEffect {
namespace {

constexpr double kBoltsUntil = 1.6;
constexpr double kBurstsFrom = 0.8;
constexpr double kBurstsUntil = 2.0;
constexpr double kLifetime = 3.2;
// Bursts and flashes land this far off the centre along z.
constexpr float kImpactShiftZ = 9.0f;

}  // namespace

CSpecialFire::CSpecialFire(const D3DXVECTOR3& positionIn, float angleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      carrier(std::make_unique<CBillboard>(WholeTextureDesc(positionIn, 100.0f, 100.0f, 0xFFFFFFFF, 0.0f), 5, 1.0)),
      position(positionIn),
      angle(angleIn) {
  HoldEffectTexture(held, "explo_16");
  Register(kRegisterInsert);
  PlayEffectSound("ef147", 100);
  PlayEffectSound("ef148", 100);
}

CSpecialFire::~CSpecialFire() {
  carrier.reset();
  SpawnFieldFade(1.0, 1.0f, 0.0);
  DestroyEffectResources(held);
}

bool CSpecialFire::Update(double dt) {
  if (carrier == nullptr) return false;
  const double step = GatedStep(*this, dt);
  carrier->elapsed += step;
  // The carrier's result is ignored on purpose of its role: its own 1.0 s lifetime does not end
  // the controller, which runs to kLifetime.
  carrier->Update(step);
  if (elapsed < kBoltsUntil) {
    const uint64_t bolts = TickCount(elapsed, step, 0.015);
    for (uint64_t i = 0; i < bolts; ++i) SpawnBolt();
  }
  if (elapsed >= kBurstsFrom && elapsed < kBurstsUntil) {
    const uint64_t bursts = TickCount(elapsed, step, 0.05);
    for (uint64_t i = 0; i < bursts; ++i) SpawnBurst();
  }
  // Catches the one step in which the clock passes 2.0 s: going from 1.99 to 2.01 changes the
  // floor from 0 to 1. The 2.2 limit keeps a later multiple of 2 from sounding again.
  if (elapsed - step < 2.2 && std::floor(elapsed / 2.0) != std::floor((elapsed - step) / 2.0)) {
    PlayEffectSound("ef077b", 100);
  }
  return elapsed < kLifetime;
}

void CSpecialFire::SpawnBolt() {
  const D3DXVECTOR3 target(position.x + velkor::draw_uniform_real({-30.0f, 30.0f}), position.y, position.z);
  new CSpFire(target, 4.0f, angle, 30.0f, 0.8);
}

// Its draws: L, S, H, the angle and distance of the burst point, the burst's own, then the
// flash's life, angle, distance and size, and the sound bit.
void CSpecialFire::SpawnBurst() {
  const double lifetime = 0.5 + 0.2 * RandomUnit();
  // Draws are kept in separate statements because C++ leaves the evaluation order of function
  // arguments open.
  const float size = 30.0f * (0.2f + 0.2f * DrawAmount());
  const float height = 30.0f * (0.4f + 0.4f * DrawAmount());
  const float a = kFullTurn * DrawAmount();
  const float w = 30.0f * DrawAmount();
  const D3DXVECTOR3 point(position.x + w * std::cos(a), position.y, position.z + w * std::sin(a) + kImpactShiftZ);
  // The count is read before it goes up, so the first burst (0) has no stones, the second (1) has
  // them, and so on in turn.
  SpawnStoneBurst(point, (burst_count & 1) != 0, lifetime, size, height, false);
  const double flashLife = 0.6 + 0.1 * RandomUnit();
  const float a2 = kFullTurn * DrawAmount();
  // The square root spreads flashes evenly over a disc of radius 36, whereas the plain distance of
  // the bursts crowds them towards the centre. A draw of 0.25 gives 18 here but 7.5 there.
  const float r = 36.0f * std::sqrt(DrawAmount());
  const D3DXVECTOR3 flashAt(position.x + r * std::cos(a2), position.y, position.z + r * std::sin(a2) + kImpactShiftZ);
  SpawnExplosionFlash(flashAt, false, flashLife, 30.0f * (0.2f + 0.2f * DrawAmount()), 0.0);
  ++burst_count;
  PlayEffectSound((velkor::random_u32() & 1u) != 0 ? "ef803" : "ef061", 100);
}

void CSpecialFire::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 0.0f, rects);
}

CSpecialFire* LaunchSpecialFireAtCamera(const SEffectRequest& request) {
  // Without an application object the origin stands in for the camera target. A target of (10, 20)
  // and a request z of 5 put the effect at (10, 14, 4).
  const D3DXVECTOR3 target = g_D3DApplication != nullptr ? g_D3DApplication->at : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return new CSpecialFire(D3DXVECTOR3(target.x, target.y - 6.0f, request.position.z - 1.0f), -0.4712389f);
}

}  // namespace efEffect
