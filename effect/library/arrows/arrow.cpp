/*
 * Flies an arrow along its path and draws it with a trail and a glow that it owns. Each update
 * turns elapsed time into a flight fraction and derives position, direction and `world` from it;
 * Draw uses the matrix left by the last update. Trail points, sparks and head glows are spawned on
 * ticks of elapsed time. The arrow ends when its trail has died out or 0.2 s after arrival,
 * whichever comes first.
 */
#include "effect/library/arrows/arrow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "device/graphics/drawing/graphic_single_state_guards.h"
#include "effect/beam/effect_beam.h"
#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arrows/arrow_arrival.h"
#include "effect/library/arrows/arrow_head.h"
#include "effect/library/arrows/arrow_sparks.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/effect_model.h"
#include "effect/resources/effect_texture.h"
#include "model/object/d3d_object.h"

namespace efEffect {
namespace {

constexpr int kArrowLayer = 5;
constexpr double kTrailTick = 0.03;
constexpr double kHeadTick = 0.02;
constexpr double kRestAfterArrival = 0.2;
constexpr double kLaunchSoundAt = 0.01;
constexpr uint32_t kBlueGlow = 0xFF6464C8;

}  // namespace

// Layer 5 is for arrows with a trail and for shots; others go to layer 0. An energy arrow gets
// neither model nor glow, so it shows only through its trail and the pieces it spawns.
CArrow::CArrow(const D3DXVECTOR3& start, const D3DXVECTOR3& apex, const D3DXVECTOR3& end, float sizeIn,
               float trailWidth, float sparkSize, int shotLevel, int hitLevel, bool energyIn, double flightTime)
    : CEffect(trailWidth > 0.0f || shotLevel >= 1 ? kArrowLayer : 0, kEffectBaseGroup, kEffectBaseGroup, 0.0,
              kRegisterInsert),
      flight_time(flightTime),
      path{start, apex, end},
      size(sizeIn),
      trail_width(trailWidth),
      spark_size(sparkSize),
      energy(energyIn),
      shot_level(shotLevel),
      hit_level(hitLevel) {
  D3DXMatrixIdentity(&world);
  if (!energy) {
    LoadEffectModel(&model, "arrow01", "arrow");
    if (shot_level >= 1) glow = MakeUnlistedGlow(start, 1.5f * size, kBlueGlow, flight_time, "ball_02");
  }
  if (trail_width > 0.0f) {
    const uint32_t glowColour = energy ? kBlueGlow : 0xFF969632;
    auto beam = std::make_unique<CEffectBeam>(0x96FFFFFF, false, trail_width, 0.2, -20.0f);
    beam->flags |= kEffectKeepOnFinish;
    LoadEffectTexture(&beam->texture, energy ? "beam_00" : "beam_02");
    // The two looks use different quarters of their texture's height: 0 to 0.25 for energy, 0.75
    // to 1 otherwise.
    beam->vTop = energy ? 0.0f : 0.75f;
    beam->vBottom = energy ? 0.25f : 1.0f;
    beam->depthTest = false;
    // Left in the list, the trail would be updated there as well as by the arrow, which also
    // deletes it.
    beam->Unregister();
    for (const char* texture : {"shine_00", "ball_02"}) {
      CBillboard* head = MakeUnlistedGlow(start, 4.0f * trail_width, glowColour, 1.5 * flight_time, texture);
      SetEnvelope(*head, 0.1f, 0.8f);
      head->depthTest = false;
      beam->heads.push_back(head);
    }
    // A throw inside this constructor would not run ~CArrow, so the unique_ptr keeps the beam
    // until its setup is complete.
    trail = beam.release();
  }
}

CArrow::~CArrow() {
  delete glow;
  delete trail;
  ReleaseEffectModel(&model);
}

float CArrow::FlightFraction(double time) const {
  // A flight of no time (or less) has arrived at once; no division by it.
  if (!(flight_time > 0.0)) return 1.0f;
  // For a flight of 0.8 s, a time of 0.2 s gives 0.25 and 1.0 s is held at 1.
  return static_cast<float>(std::min(1.0, time / flight_time));
}

D3DXMATRIX CArrow::WorldAt(float f) const {
  return ArrowWorldAt(path.PointAt(f), path.DirectionAt(f), static_cast<float>(std::trunc(64.0 * flight_time)), size,
                      3.0f, f);
}

// An expired beam still counts while it has heads, so they are updated and drawn to their end.
bool CArrow::TrailAlive() const { return trail != nullptr && (!trail->expired || !trail->heads.empty()); }

// The launch sounds and the arrival are handled before the early returns, so one long step that
// passes both the flight time and the rest still triggers the arrival.
bool CArrow::Update(double dt) {
  // elapsed - dt is the time before this step, so the test holds only in the step that crosses
  // 0.01 s, such as 0.005 to 0.02.
  if (elapsed >= kLaunchSoundAt && elapsed - dt < kLaunchSoundAt) PlayLaunchSounds();
  if (!arrived && elapsed >= flight_time) {
    arrived = true;
    Arrive();
  }
  if (TrailAlive()) {
    // UpdateEffect advances the clock of listed effects only; for the trail the arrow has to do
    // it.
    trail->elapsed += dt;
    trail->Update(dt);
  }
  // A trail that has run out ends the arrow, while an arrow made without one goes on to the end of
  // its rest.
  if (trail != nullptr && !TrailAlive()) return false;
  if (elapsed >= flight_time + kRestAfterArrival) return false;
  if (trail != nullptr) AddTrailPoints(dt);

  const float f = FlightFraction(elapsed);
  // Moves the trail's last point to the arrow's present place, since ticks seldom fall exactly on
  // a frame.
  if (trail != nullptr) trail->SetLastPoint(path.PointAt(f));
  world = WorldAt(f);
  // SpawnHead takes the tip from `world`, so the matrix has to be set first.
  if (shot_level >= 1 && TickCount(elapsed, dt, kHeadTick) > 0) SpawnHead(path.DirectionAt(f));
  return true;
}

// Shot levels add up: level 2 plays the sounds of level 1 and two more, level 3 another three.
// Arrows launched within 0.05 s of each other share one playing of each name, as PlayEffectSound
// refuses a claimed name.
void CArrow::PlayLaunchSounds() const {
  if (shot_level == 0) {
    if (hit_level != 0) PlayEffectSound("ef044", 100);
    PlayEffectSound("ef037", 100);
    return;
  }
  PlayEffectSound("ef933", 100);
  PlayEffectSound("ef037", 100);
  if (shot_level >= 2) {
    PlayEffectSound("ef044", 100);
    PlayEffectSound("ef048", 100);
  }
  if (shot_level >= 3) {
    for (const char* name : {"ef082", "ef703", "ef931"}) PlayEffectSound(name, 100);
  }
}

// Shots leave nothing at the target. For the rest, `impact` goes before the burst; both it and
// `leaf_burst` are read only now, so they may be set after construction.
void CArrow::Arrive() const {
  if (shot_level != 0) return;
  if (impact) {
    SpawnArrowImpact(path.end, size);
  } else if (hit_level >= 1) {
    SpawnArrowHitBurst(path.end, size, hit_level, energy, leaf_burst);
  }
}

void CArrow::AddTrailPoints(double dt) {
  const float_color_t spark = energy ? float_color_t{50.0f / 255.0f, 50.0f / 255.0f, 200.0f / 255.0f, 0.0f}
                                     : float_color_t{200.0f / 255.0f, 80.0f / 255.0f, 50.0f / 255.0f, 0.0f};
  const uint64_t ticks = TickCount(elapsed, dt, kTrailTick);
  for (uint64_t k = 0; k < ticks; ++k) {
    // Ticks are laid out from the start of the step, so a long frame spreads its points along the
    // path: three ticks in a step of 0.09 s ending at 0.30 fall at 0.21, 0.24 and 0.27.
    const double tau = elapsed - dt + kTrailTick * static_cast<double>(k);
    const float f = FlightFraction(tau);
    const D3DXVECTOR3 at = path.PointAt(f);
    trail->AddPoint(at);
    // Sparks stop within one tick of the arrival, while the trail goes on taking points.
    if (!(spark_size > 0.0f) || !(tau + kTrailTick < flight_time)) continue;
    const D3DXVECTOR3 d = path.DirectionAt(f);
    float_color_t streak = spark;
    // Only the streaks' copy gets this fourth component; the ring is passed `spark` with 0 there.
    streak[3] = 200.0f / 255.0f;
    for (int i = 0; i < 3; ++i) SpawnArrowStreak(at, d, streak, 2.0f * trail_width, spark_size);
    if (shot_level >= 3) SpawnArrowRing(at, d, spark, spark_size);
  }
}

void CArrow::SpawnHead(const D3DXVECTOR3& direction) {
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 tip;
  D3DXVec3TransformCoord(&tip, &origin, &world);
  SpawnArrowHeadGlows(tip, direction, size, 0.7, 0.2);
}

bool CArrow::Draw() {
  if (TrailAlive()) trail->Draw();
  if (model != nullptr) {
    // The model is shared between arrows, so each one sets its own matrix and forces a rebuild
    // right before rendering.
    model->baseMatrix = world;
    model->flags |= D3DObject::kFlagRebuildWorld;
    model->Update(0.0);
    velkor::graphic::lighting_guard_t unlit;
    model->Render();
  }
  if (glow != nullptr) {
    const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&glow->position, &origin, &world);
    // Drawn last and without the depth test, so the scene and the arrow's own model do not hide
    // the glow.
    velkor::graphic::z_enable_guard_t overScene(0);
    glow->Draw();
  }
  return true;
}

}  // namespace efEffect
