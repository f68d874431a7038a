/*
 * Drives the sheena bomb from one controller that lays the circles, then releases all fires and
 * ice crushes in a single step and ends. The later staging comes from the crushes' own clocks:
 * each one starts at a negative elapsed time and sleeps until it reaches zero. The fires emit
 * sparks until their burst time, while each crush builds its crystal once and waits for riseTime.
 * Effects register themselves on construction, so their unique_ptrs are released immediately.
 */
#include "effect/library/bombs/sheena_bomb.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/auras/aria.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/bombs/lime_bomb_sparks.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr float kSheenaCircleTurn = 0.21991149f;  // 0.07 pi
constexpr float kSheenaPi = 3.14159274f;
constexpr double kSheenaSparkPeriod = 0.05;
constexpr double kCrushSpawnPeriod = 0.01;

// The circles slide in over the first fifth of the life and turn violet from 20 % to 50 %.
float EaseSheenaSlide(double t) { return static_cast<float>(std::sqrt(std::min(1.0, t / 0.2))); }
// Zero up to t = 0.2, then linear up to 1 at t = 0.5; t = 0.35 gives 0.5.
float EaseSheenaTint(double t) { return t < 0.2 ? 0.0f : static_cast<float>(std::min(1.0, (t - 0.2) / 0.3)); }

// The half-open test makes an event fire in exactly the step that crosses `time`, even if no
// update lands on it.
bool ReachesTime(double elapsed, double dt, double time) { return elapsed >= time && elapsed - dt < time; }

CPrimitive* SpawnSheenaCircle(const D3DXVECTOR3& position, float halfSize, uint32_t colour, double lifetime) {
  CPrimitive* circle = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(position, halfSize, halfSize, colour, 0.0f), kFlashLayer, false,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), lifetime),
      "s_ring0");
  if (circle != nullptr) circle->rotationTrack = {MotionLerp1, EaseLinear, {kSheenaCircleTurn}, {}};
  return circle;
}

void PlaySheenaSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

}  // namespace

CSheenaBomb::CSheenaBomb(const D3DXVECTOR3& centreIn, float sizeIn, double durationIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      centre(centreIn),
      size(sizeIn) {
  const D3DXVECTOR3 meeting = centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f);
  // The start points lie 120 degrees apart at 6 * size from the centre. All three circles share
  // the same target, so they overlap as one after a fifth of the duration.
  for (float angle : {kSheenaPi / 3.0f, -kSheenaPi / 3.0f, kSheenaPi}) {
    const D3DXVECTOR3 from = centre + D3DXVECTOR3(6.0f * size * std::cos(angle), 0.1f, 6.0f * size * std::sin(angle));
    CPrimitive* circle = SpawnSheenaCircle(from, size, 0x8C141450, duration);
    // A refused circle is skipped without affecting the other two or the bomb's timeline.
    if (circle == nullptr) continue;
    SetEnvelope(*circle, 0.2f, 0.9f);
    circle->colorTrack = {MotionLerp4, EaseSheenaTint, {80.0f / 255.0f, 50.0f / 255.0f, 200.0f / 255.0f, 1.0f}, {}};
    circle->positionTrack = {MotionLerp3, EaseSheenaSlide, {meeting.x, meeting.y, meeting.z}, {}};
  }
}

bool CSheenaBomb::Update(double dt) {
  // This is the moment the sliding circles meet, 0.6 s for a duration of 3.0, so the growing
  // circle appears to burst from their meeting.
  if (ReachesTime(elapsed, dt, 0.2 * duration)) {
    if (CPrimitive* circle = SpawnSheenaCircle(centre + D3DXVECTOR3(0.0f, 0.1f, 0.0f), size, 0x64141450, 0.7)) {
      SetEnvelope(*circle, 0.0f, 0.5f);
      SetSizeTrack(*circle, EaseSqrt, 1.8f * size, 1.8f * size);
    }
  }
  if (!ReachesTime(elapsed, dt, 0.3 * duration)) return true;
  Release();
  return false;
}

// Sets up everything that follows in one call: 16 spokes with a fire at size and another at size /
// 2, coloured alternately, then the seven delayed crushes. Burst times are drawn separately for
// each fire, at 0.3 to 0.7 of the duration.
void CSheenaBomb::Release() {
  for (int i = 0; i < 16; ++i) {
    const float angle = static_cast<float>(i) * kSheenaPi / 8.0f;
    const uint32_t colour = i % 2 != 0 ? 0xC83232C8 : 0xC85032C8;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const double outerBurst = (RandomUnit() * 0.4 + 0.3) * duration;
    std::make_unique<CSheenaBombFire>(outerBurst, centre + D3DXVECTOR3(size * c, 0.0f, size * s), 0.1f * size, colour)
        .release();
    const double innerBurst = (RandomUnit() * 0.4 + 0.3) * duration;
    std::make_unique<CSheenaBombFire>(innerBurst, centre + D3DXVECTOR3(size * c / 2.0f, 0.0f, size * s / 2.0f),
                                      0.1f * size, colour)
        .release();
  }
  // Start is a fraction of the duration counted from the release, and factor scales the bomb's
  // size. The first six angles are 60 degrees apart but ordered so that consecutive crushes do not
  // come up side by side. The last row stands at the centre, so its angle is not read.
  const struct {
    double start;
    float angle;
    float factor;
  } crushes[] = {{0.3, kSheenaPi / 3.0f, 0.4f},         {0.36, kSheenaPi, 0.4f},  {0.42, -kSheenaPi / 3.0f, 0.4f},
                 {0.48, 2.0f * kSheenaPi / 3.0f, 0.4f}, {0.54, 0.0f, 0.4f},      {0.62, -2.0f * kSheenaPi / 3.0f, 0.4f},
                 {0.82, 0.0f, 0.6f}};
  // The bound 7 and the index 6 of the final crush must follow the table when rows are added or
  // removed.
  for (int k = 0; k < 7; ++k) {
    const bool last = k == 6;
    const D3DXVECTOR3 d = last ? D3DXVECTOR3(0.0f, 0.0f, 0.0f)
                               : D3DXVECTOR3(std::cos(crushes[k].angle), 0.0f, std::sin(crushes[k].angle));
    // The base is shifted by -d and the axis leans by -d too, so the six outer crystals tilt away
    // from the centre, about 27 degrees from upright (1 across for 2 up). With d zero the last one
    // stands vertical.
    D3DXVECTOR3 axis = D3DXVECTOR3(0.0f, 2.0f, 0.0f) - d;
    D3DXVec3Normalize(&axis, &axis);
    // Sleeping for delay and then living duration - delay makes all seven end together. With 3.0
    // s, the first sleeps 0.9 and lives 2.1, the last sleeps 2.46 and lives 0.54.
    const double delay = crushes[k].start * duration;
    CCrushIce* crush = std::make_unique<CCrushIce>(centre - 0.5f * size * d, axis, crushes[k].factor * size, last,
                                                   duration - delay)
                           .release();
    crush->elapsed = -delay;
  }
  PlaySheenaSounds({"ef063", "ef064", "ef077"});
}

CSheenaBombFire::CSheenaBombFire(double burst, const D3DXVECTOR3& centreIn, float sizeIn, uint32_t colourIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      burstTime(burst),
      centre(centreIn),
      size(sizeIn),
      colour(colourIn) {}

bool CSheenaBombFire::Update(double dt) {
  // Compares the start of the step, so sparks due in the step that crosses the burst time are
  // still made.
  if (burstTime > elapsed - dt) {
    const uint64_t sparks = TickCount(elapsed, dt, kSheenaSparkPeriod);
    for (uint64_t i = 0; i < sparks; ++i) SpawnRisingSpark(centre, colour, 0.7, size, 0.0);
  }
  return elapsed < burstTime;
}

CCrushIce::CCrushIce(const D3DXVECTOR3& baseIn, const D3DXVECTOR3& axisIn, float sizeIn, bool finalIn,
                     double riseTimeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      riseTime(riseTimeIn),
      base(baseIn),
      axis(axisIn),
      size(sizeIn),
      final(finalIn) {
  D3DXMATRIX quarter;
  D3DXMatrixRotationY(&quarter, kSheenaPi / 2.0f);
  D3DXVec3TransformNormal(&side, &axis, &quarter);
  for (const char* name : {"ice_00", "cross_00", "wind_00"}) {
    D3DTexture* texture = nullptr;
    // Only textures that loaded are stored, so the destructor releases exactly what was obtained.
    if (LoadEffectTexture(&texture, name)) held.textures.push_back(texture);
  }
}

CCrushIce::~CCrushIce() { DestroyEffectResources(held); }

bool CCrushIce::Update(double dt) {
  if (ReachesTime(elapsed, dt, 0.01)) PlaySheenaSounds({"ef376", "ef051"});
  // `spawned` is a latch: however many ticks a step covers, the crystal is made once.
  if (spawned == 0 && TickCount(elapsed, dt, kCrushSpawnPeriod) > 0) {
    spawned = 1;
    Spawn();
  }
  // Waiting on `spawned` as well as on the time keeps a crush from ending before it has made its
  // ice.
  if (spawned == 0 || elapsed < riseTime) return true;
  // Every crush ends at its riseTime; only the final one sounds the shattering.
  if (final) {
    PlaySheenaSounds({"ef095", "ef376"});
    // The bomb launched below gives the final crush size 0.6 * 17 = 10.2, so it passes both
    // thresholds.
    if (size >= 0.6f) PlayEffectSound("ef806", 100);
    if (size >= 0.8f) PlayEffectSound("ef803", 100);
  }
  return false;
}

// Builds all the ice for one crush. The crystal and glows receive the time left until riseTime, so
// they finish with the crush instead of running a fixed span.
void CCrushIce::Spawn() {
  const double left = riseTime - elapsed;
  const uint32_t shards = ShardCountOf(5.0f * size);
  CEffectModel* crystal =
      MakeIceCrystal(IceCrystalDesc(base, D3DXVECTOR3(size, 0.0f, size), 2.0f), left, DrawCrystalSlices(), 2, -240,
                     [shards](CEffectModel& model) { return ShatterIceCrystal(model, shards); });
  if (crystal != nullptr) {
    // Drawn into a variable first because C++ does not fix the order in which arguments are
    // evaluated; this keeps the random sequence the same everywhere.
    const float u = DrawAmount();
    SetIceWindowDrift(*crystal, u, DrawAmount());
    crystal->axis = axis;
    crystal->upAligned = true;
    // The crystal starts with zero height and full width and shoots up along the tilted axis to 3
    // * size.
    crystal->scaleTrack = {MotionLerp3, EaseQuickRise, {size, 3.0f * size, size}, {}};
  }
  for (int i = 0; i < 2; ++i) {
    const double life = RandomUnit() * 0.2 + 0.7;
    const float reach = 3.5f * size * (DrawAmount() * 0.4f + 0.8f);
    SpawnWindParticle(base, 0x78FFFFFF, life, 0.4f * reach, reach, 2);
    SpawnWindParticle(base, 0x78FFFFFF, life, 0.2f * reach, 0.7f * reach, 2);
  }
  for (int i = 0; i < 2; ++i) {
    SpawnIceGlow(base, 0.6f * size, 0x406464C8, left);
    for (uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
      SpawnIceGlow(base + axis * (3.0f * size * DrawBelowOne()), 0.4f * size, colour, left);
    }
    // Sparkles and the coloured glows sit at random points along the axis, within the crystal's
    // final height of 3 * size. The sparkles last 1.5 to 2.2 s whatever time is left, so those of
    // the last crush outlive it.
    const D3DXVECTOR3 at = base + axis * (3.0f * size * DrawBelowOne());
    const double lifetime = RandomUnit() * 0.7 + 1.5;
    const float sparkle = (DrawAmount() * 2.0f + 2.0f) * size;
    SpawnCrossSparkle(at, 0xFF6464C8, lifetime, sparkle, kSheenaPi / 4.0f, 0.0);
  }
}

namespace {

// With a duration of 3.0 the release comes at 0.9 s, the crushes wake between 1.8 and 3.36 s, and
// all of them end at about 3.9 s.
CEffect* SheenaBombArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  std::make_unique<CAria>(p + D3DXVECTOR3(0.0f, 4.0f, 0.0f), 0xFF6464C8, 0xFF3232C8, 0xFF5032C8, 0.8, 10.0f).release();
  std::make_unique<CSheenaBomb>(p, 17.0f, 3.0).release();
  return nullptr;
}

constexpr library_arm_t kSheenaBombArms[] = {{212, SheenaBombArm}};

}  // namespace

bool RegisterSheenaBombArms(CEffectArmTable& arms) { return RegisterArmList(arms, kSheenaBombArms); }

}  // namespace efEffect
