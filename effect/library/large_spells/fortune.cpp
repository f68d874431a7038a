/*
 * Shows a pair of coloured light columns with falling sparkles, and a star burst of crosses flying
 * towards the viewer. PlayFortune starts three CFortune controllers with staggered clocks; each
 * makes its columns on its first update, feeds in sparkles for a short while, then stays listed
 * until its longest piece has run out. The star burst needs no controller, since its pieces are
 * set up in one call. SpawnRingFlare serves the star burst here and the dark magic burst
 * elsewhere.
 */
#include "effect/library/large_spells/fortune.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/ice/black_hole.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kFortuneLayer = 5;
constexpr double kFortuneSparkleTime = 0.4;
constexpr double kFortuneSparklePeriod = 0.02;
constexpr float kFortunePi = 3.14159274f;
const D3DXVECTOR3 kFortuneUp(0.0f, 1.0f, 0.0f);

// Unpacks ARGB into red, green, blue and alpha floats and lifts the three colours by 0.3 so
// sparkles look brighter than the columns. The result may pass 1: a byte of 200 becomes 1.08, and
// SparkleChannel clamps it after mixing.
void BrightenedMix(uint32_t argb, float* out) {
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f + 0.3f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f + 0.3f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f + 0.3f;
  out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

}  // namespace

// Clamping comes before the cast because a negative float has no defined unsigned value, and a
// result over 255 would spill into the neighbouring channel when SpawnSparkle shifts it.
uint32_t SparkleChannel(float value) {
  if (value >= 1.0f) return 255;
  if (value <= 0.0f) return 0;
  return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

CFortune::CFortune(const D3DXVECTOR3& centreIn, uint32_t colourFromIn, uint32_t colourToIn, double durationIn,
                   float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      centre(centreIn),
      size(sizeIn),
      colourFrom(colourFromIn),
      colourTo(colourToIn) {
  BrightenedMix(colourFrom, mixFrom);
  BrightenedMix(colourTo, mixTo);
}

bool CFortune::Update(double dt) {
  if (!started) {
    started = true;
    SpawnColumns();
  }
  // Sparkles come every 0.02 s for 0.4 s, about 20 in all. The early return keeps the effect
  // listed through this window even if no piece could be registered and piecesEnd is still 0.
  if (elapsed <= kFortuneSparkleTime) {
    const uint64_t sparkles = TickCount(elapsed, dt, kFortuneSparklePeriod);
    for (uint64_t i = 0; i < sparkles; ++i) SpawnSparkle();
    return true;
  }
  // Left alone it would stay listed, idle, until the list is cleared.
  return elapsed < piecesEnd;
}

// Keeps the latest end time seen, on this effect's own clock: a sparkle born at 0.4 with a life of
// 1.8 moves it to 2.2, while a column made at the start asks for just 0.8 when the duration is
// 0.8.
void CFortune::Outlive(double pieceLifetime) { piecesEnd = std::max(piecesEnd, elapsed + pieceLifetime); }

void CFortune::SpawnColumns() {
  const float s = size;
  // The two columns scroll their texture in opposite directions.
  const float turn[2] = {0.5f, -0.5f};
  for (float speed : turn) {
    SBillboardDesc desc = WholeTextureDesc(centre, s / 2.0f, 0.0f, colourFrom, 0.0f);
    desc.pivotY = 1.0f;
    desc.uv[1] = 0.01f;
    CPrimitive* column = RegisterWithTexture(
        std::make_unique<CPrimitive>(desc, kFortuneLayer, false, kFortuneUp, duration), "effect01");
    if (column == nullptr) continue;
    column->sizeTrack = {MotionLerp2, EaseRoot4, {1.2f * s, -1.5f * s}, {}};
    // Both u edges move at the same rate, so the image slides sideways without stretching.
    column->uvTrack = {MotionRate4, EaseLinear, {speed, 0.0f, speed, 0.0f}, {}};
    // Fades from colourFrom to the plain colourTo, alpha included; the 0.3 lift is for sparkles
    // alone.
    column->colorTrack = {MotionLerp4,
                          EaseLinear,
                          {static_cast<float>((colourTo >> 16) & 0xFF) / 255.0f,
                           static_cast<float>((colourTo >> 8) & 0xFF) / 255.0f,
                           static_cast<float>(colourTo & 0xFF) / 255.0f, static_cast<float>(colourTo >> 24) / 255.0f},
                          {}};
    SetEnvelope(*column, 0.2f, 0.8f);
    column->axis = kFortuneUp;
    column->alignToAxis = true;
    column->faceCameraAroundAxis = true;
    column->depthTest = false;
    // Reached by registered columns alone, so a refused one does not prolong the effect.
    Outlive(duration);
  }
  PlayEffectSound("ef107", 100);
}

void CFortune::SpawnSparkle() {
  const float b = size / 4.0f;
  const double life = RandomUnit() * 0.6 + 1.2;
  const float w = (DrawAmount() * 0.15f + 0.15f) * b;
  const float rotation = DrawAmount() * kFullTurn;
  const float m = DrawBelowOne();
  // Alpha is fixed at 200; the loop fills red, green and blue at shifts 16, 8 and 0. One m serves
  // all three, so the colour lies on the line between the two mixes.
  uint32_t colour = 0xC8000000u;
  for (int channel = 0; channel < 3; ++channel) {
    const float mixed = mixFrom[channel] + (mixTo[channel] - mixFrom[channel]) * m;
    colour |= SparkleChannel(mixed) << (16 - 8 * channel);
  }
  const float a = DrawBelowOne() * kFullTurn;
  // Distance from the centre: a draw of 0 gives 1.2 times the size and a draw of 1 gives 0.2.
  const float q = DrawAmount() * (0.2f * size - 1.2f * size) + 1.2f * size;
  const float x = centre.x + q * std::cos(a);
  const float z = centre.z + q * std::sin(a);
  // Starts 5 to 6 b above the centre, or 1.25 to 1.5 times the size. The fall below takes its own
  // draw over the same range, so a sparkle ends within b of the centre's height, above or below.
  const float top = centre.y + (DrawAmount() + 5.0f) * b;
  CBillboard* sparkle = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(D3DXVECTOR3(x, top, z), w, w, colour, rotation), kFortuneLayer,
                                   life),
      "cross_00");
  if (sparkle == nullptr) return;
  const float bottom = top - (DrawAmount() + 5.0f) * b;
  sparkle->positionTrack = {MotionLerp3, EaseSquare, {x, bottom, z}, {}};
  const float sign = (velkor::random_u32() & 1u) != 0 ? -1.0f : 1.0f;
  // Turns between half a turn and a full one, either way by a random bit.
  sparkle->rotationTrack = {MotionLerp1, EaseLinear, {rotation + sign * (kFullTurn - DrawAmount() * kFortunePi)}, {}};
  // A flicker level of 100/255 to 199/255, about 0.39 to 0.78.
  const float flicker = static_cast<float>(velkor::random_u32() % 100u + 100u) / 255.0f;
  sparkle->alphaTrack = {MotionLerp1, EaseFlicker, {flicker}, {}};
  sparkle->depthTest = true;
  Outlive(life);
}

CBillboard* SpawnRingFlare(const D3DXVECTOR3& position, uint32_t colour, float size, float fadeOutStart) {
  CBillboard* ring = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 0.0f, colour, 0.0f), kFortuneLayer, 0.7),
      "circle_11");
  if (ring == nullptr) return nullptr;
  SetSizeTrack(*ring, EaseRoot4, size, size);
  SetEnvelope(*ring, 0.0f, fadeOutStart);
  ring->depthTest = false;
  return ring;
}

void PlayFortune(const D3DXVECTOR3& position, float s) {
  // Each colour is the start of one turn and the end of another. With a column duration of 0.8 s
  // and starts 0.3 s apart, neighbouring turns overlap.
  constexpr struct {
    uint32_t from;
    uint32_t to;
    double delay;
  } kTurns[] = {{0x50C83232, 0x50969632, 0.0}, {0x503232C8, 0x50C83232, 0.3}, {0x50969632, 0x503232C8, 0.6}};
  for (const auto& turn : kTurns) {
    // The negative clock is the start delay; the object is already listed, so it is released first
    // and then adjusted.
    std::make_unique<CFortune>(position, turn.from, turn.to, 0.8, s).release()->elapsed = -turn.delay;
  }
}

void PlayStarBurst(const D3DXVECTOR3& position, float s) {
  SpawnRingFlare(position, 0x64FFFFFF, s, 0.8f);
  SpawnCrossSparkle(position, 0xF0FFFFFF, 1.25, 1.2f * s, kFortunePi / 4.0f, 0.0);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  // Builds the rotation that carries the up axis onto the direction back to the viewer, for use on
  // every cross below.
  AxisAngleBetween(&axis, &angle, kFortuneUp, -GetBillboardView().direction);
  D3DXMATRIX facing;
  D3DXMatrixRotationAxis(&facing, &axis, angle);
  for (int i = 0; i < 32; ++i) {
    const double life = RandomUnit() * 0.4 + 0.7;
    const float w = (DrawAmount() * 0.04f + 0.04f) * s;
    const float reach = (DrawAmount() * 0.6f + 0.8f) * s;
    // Starts with alpha 0; the blinking alpha track further down is what makes it visible.
    auto cross = std::make_unique<CBBAfter>(WholeTextureDesc(position, w, w, 0x00FFFFFF, 0.0f), kFortuneLayer, life);
    cross->afterImageInterval = 0.1;
    CBBAfter* taken = RegisterWithTexture(std::move(cross), "cross_00");
    if (taken == nullptr) continue;
    const float e = DrawBelowOne() * kFullTurn;
    const float b = DrawBelowOne() * kFullTurn;
    const D3DXVECTOR3 d = UnitVectorOfAngles(e, b);
    // Taking the absolute height folds the sphere of directions into its upper half, which
    // `facing` then turns towards the viewer, so no cross flies away from the camera.
    const D3DXVECTOR3 local(d.x * reach, std::fabs(d.y * reach), d.z * reach);
    D3DXVECTOR3 offset;
    D3DXVec3TransformNormal(&offset, &local, &facing);
    const D3DXVECTOR3 to = position + offset;
    taken->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
    taken->alphaTrack = {MotionLerp1, EaseRandomBlink, {DrawAmount() * 0.2f + 0.7f}, {}};
    // With an image left every 0.1 s, a cross living 0.9 s keeps each for 0.3 s, a tail of about
    // three.
    taken->afterImageLife = life / 3.0;
  }
  PlayEffectSound("ef906", 100);
  PlayEffectSound("se070", 100, 0.08);
}

namespace {

CEffect* FortuneArm(const SEffectRequest& request) {
  PlayFortune(request.position, request.scale);
  return nullptr;
}

CEffect* StarBurstArm(const SEffectRequest& request) {
  PlayStarBurst(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kFortuneArms[] = {{590, StarBurstArm}, {726, FortuneArm}};

}  // namespace

bool RegisterFortuneArms(CEffectArmTable& arms) { return RegisterArmList(arms, kFortuneArms); }

}  // namespace efEffect
