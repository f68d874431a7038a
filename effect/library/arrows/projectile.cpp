/*
 * Flies one arrow model from launch to arrival and ends itself. Update turns the elapsed time into
 * a flight fraction, asks the path for place and heading, and stores the result in `worldMatrix`;
 * Draw and the trail then read that matrix, so Update has to run before either shows the right
 * place. The kind decides the sounds, the trail and whether the arrow rests or bursts at the end.
 */
#include "effect/library/arrows/projectile.h"

#include <algorithm>
#include <cmath>

#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arrows/arrow_head.h"
#include "effect/library/arrows/arrow_sparks.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/bursts/explosion.h"
#include "effect/library/common/tick_count.h"
#include "effect/resources/effect_model.h"
#include "model/object/d3d_object.h"

namespace efEffect {
namespace {

constexpr double kLaunchSoundAt = 0.01;
constexpr double kRestAfterArrival = 0.20000000298023224;
constexpr double kTrailTick = 0.02;
constexpr uint32_t kGlowColour = 0xFF6464C8;

// Takes the kind as an argument because the base class is constructed before the `kind` member is
// set.
int LayerOf(projectile_kind_t kind) { return kind == projectile_kind_t::glowing ? kArrowGlowLayer : 0; }

}  // namespace

CProjectile::CProjectile(projectile_kind_t kindIn, const D3DXVECTOR3& start, const D3DXVECTOR3& apex,
                         const D3DXVECTOR3& end, float sizeIn, double flightTimeIn)
    : CEffect(LayerOf(kindIn), kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      kind(kindIn),
      flightTime(flightTimeIn),
      path{start, apex, end},
      size(sizeIn) {
  D3DXMatrixIdentity(&worldMatrix);
  LoadEffectModel(&model, "arrow01", "arrow");
  if (kind == projectile_kind_t::glowing) {
    // Must come before the glow is made, so that glow and model share the enlarged size.
    size *= 1.5f;
    glow = MakeUnlistedGlow(start, size, kGlowColour, flightTime, "ball_02");
  }
}

CProjectile::~CProjectile() {
  delete glow;
  ReleaseEffectModel(&model);
}

float CProjectile::FlightFraction(double time) const {
  // A flight of no time (or less) is over at once; no division by it.
  if (!(flightTime > 0.0)) return 1.0f;
  // For a flight of 0.5 s, 0.3 s gives 0.6 and 0.7 s gives 1, which holds a landed arrow at its
  // end point.
  return static_cast<float>(std::min(1.0, time / flightTime));
}

// This is the path point plus the forward shift, so glows sit ahead of the path along the arrow's
// axis.
D3DXVECTOR3 CProjectile::ModelOrigin() const {
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 at;
  D3DXVec3TransformCoord(&at, &origin, &worldMatrix);
  return at;
}

bool CProjectile::Update(double dt) {
  // True in the one frame that crosses the mark: with a first step of 0.016 s, elapsed is 0.016
  // and the time before it 0. Testing this ahead of the arrival lets a step that spans both play
  // both.
  if (elapsed >= kLaunchSoundAt && elapsed - dt < kLaunchSoundAt) PlayLaunchSounds();
  // An impact arrow skips the rest period; false reports it as over.
  if (elapsed >= flightTime && kind == projectile_kind_t::impact) {
    Arrive();
    return false;
  }
  if (elapsed >= flightTime + kRestAfterArrival) return false;
  const float p = FlightFraction(elapsed);
  const D3DXVECTOR3 d = path.DirectionAt(p);
  // A flight with no length has no direction: the arrow keeps the one it had.
  if (D3DXVec3LengthSq(&d) > 0.0f) lastDirection = d;
  // A whole number of half turns: 0.5 s gives 32, or 16 full turns, and flights under 1/64 s do
  // not spin.
  const float halfTurns = static_cast<float>(std::floor(64.0 * flightTime));
  worldMatrix = ArrowWorldAt(path.PointAt(p), lastDirection, halfTurns, size, axisOffset, p);
  if (kind == projectile_kind_t::glowing) {
    // A long frame can hold several ticks; their glows all start at this frame's position, after
    // the matrix was renewed.
    const uint64_t ticks = TickCount(elapsed, dt, kTrailTick);
    for (uint64_t i = 0; i < ticks; ++i) {
      SpawnArrowHeadGlows(ModelOrigin(), lastDirection, size, 0.699999988079071, 0.19999999);
    }
  }
  return true;
}

void CProjectile::PlayLaunchSounds() const {
  if (kind == projectile_kind_t::plain) return;
  PlayEffectSound(kind == projectile_kind_t::glowing ? "ef933" : "ef044", 100);
  PlayEffectSound("ef037", 100);
}

void CProjectile::Arrive() const {
  const D3DXVECTOR3& end = path.end;
  SpawnEmberBurst(end, 0xC8C86432, 4.0f * size);
  new CExplode(end + D3DXVECTOR3(0.0f, size, 0.0f), 0.0f, false, 0xC8C85032, 1, true, 0.1, 2.5f * size, 0.0f);
  SpawnPrimitiveQuickGrow("circle_04", end, 0.6000000238418579, 15.0f * size, 0xC86464C8, 5);
  PlayEffectSound("ef803", 100);
}

bool CProjectile::Draw() {
  if (model != nullptr) {
    model->baseMatrix = worldMatrix;
    model->flags |= D3DObject::kFlagRebuildWorld;
    // A step of zero passes the new matrix through the model without advancing its time.
    model->Update(0.0);
    velkor::graphic::lighting_guard_t unlit;
    model->Render();
  }
  if (glow != nullptr) {
    // The glow is in no list that would draw it, so it is moved and drawn here, with the depth
    // test off to show over the scene.
    glow->position = ModelOrigin();
    if (glow->layer != 0) {
      velkor::graphic::z_enable_guard_t overScene(0);
      glow->Draw();
    } else {
      glow->Draw();
    }
  }
  return true;
}

}  // namespace efEffect
