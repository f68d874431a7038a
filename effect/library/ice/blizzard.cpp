/*
 * Emits short-lived snow quads by ticks of a clock rather than by frames, so the density of a
 * stream does not hang on the frame rate. A stream works in one of two modes fixed at
 * construction, and the carrier pointer is the flag: with a carrier, that quad decides the end and
 * the rectangle; without one, the stream compares its own clock with its lifetime. The emitting
 * methods read the same flag to choose the outline of the snow. The frost vortex keeps no object
 * and makes its pieces at once, staggered by clocks that start below zero.
 */
#include "effect/library/ice/blizzard.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/spark_particles.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kStreamLayer = 5;
constexpr double kTick = 0.01;
constexpr double kSetLife = 3.0;
constexpr float kSlant = -1.9198622f;  // -110 degrees
constexpr float kHalfTurn = 3.14159265358979323846f;

// u: [0, 1) throughout this family.
float DrawSnow() { return DrawBelowOne(); }

// The sum is formed before the shift, so alpha runs from 160 to 239 over plain white; a remainder
// of 79 gives 0xEFFFFFFF.
uint32_t SnowColour() { return (160u + velkor::random_u32() % 80u) << 24 | 0x00FFFFFFu; }

// A quad at the position growing almost at once to the half size.
SBillboardDesc PointDesc(const D3DXVECTOR3& position, uint32_t colour) {
  return WholeTextureDesc(position, 0.0f, 0.0f, colour, 0.0f);
}

void PlayStreamSounds() {
  PlayEffectSound("ef077b", 100);
  PlayEffectSound("ef117c", 100);
  PlayEffectSound("ef121", 100);
}

void ClosingRing(const D3DXVECTOR3& p, float s, int i) {
  SEffectModelDesc desc;
  desc.position = p;
  desc.scale = D3DXVECTOR3(4.0f * s, 0.0f, 4.0f * s);
  desc.angle = 0.0f;
  desc.colourA = 0x506464C8;
  desc.colourB = 0x783232C8;
  desc.window[0] = 0.0f;
  desc.window[1] = 0.0f;
  desc.window[2] = 8.0f;
  desc.window[3] = 1.0f;
  auto* ring = new CEffectModel(desc, kStreamLayer, 0.7);
  if (!ring->model.CreateCylinder(32, 0.5f, 1.0f)) return;
  LoadEffectTexture(&ring->texture, "effect06");
  // The target scale is zero on all axes, so the ring shrinks from 4 * s onto the point; its y
  // scale is zero from the start, which keeps it flat.
  ring->scaleTrack = {MotionLerp3, EaseLinear, {0.0f, 0.0f, 0.0f}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.4f}, {0.9f}};
  ring->model.SetColorGradient(UnpackColor(0x506464C8), UnpackColor(0x783232C8), EaseLinear);
  // Ten rings follow each other 0.1 s apart: the last starts at 0.9 s and, with its life of 0.7 s,
  // closes at 1.6 s.
  ring->elapsed = -0.1 * i;
}

void SmokeArmPuff(const D3DXVECTOR3& p, float s, int arm, int k) {
  const float h = (0.3f + 0.15f * DrawSnow()) * s;
  const float rotation = kFullTurn * DrawSnow();
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(p, h, h, 0x78F0F0F0, rotation), 2, 0.8);
  CBillboard* puff = RegisterWithTexture(std::move(made), "smoke");
  // Drawn before the null test, so the random sequence moves on equally whether or not the puff
  // was made. The result lies between 0.66 and 0.94, which is 70 to 100 percent of the quad's own
  // grey, 0xF0.
  const float c = (0.7f + 0.3f * DrawSnow()) * 240.0f / 255.0f;
  if (puff == nullptr) return;
  puff->positionTrack = {TrackSpiralIn, EaseLinear, {static_cast<float>(arm) * kHalfTurn / 3.0f, 6.0f * s, 5.0f * s}, {}};
  puff->sizeTrack = {MotionLerp2, EaseSqrt, {1.5f * h, 1.5f * h}, {}};
  puff->alphaTrack = {MotionEnvelope1, EaseLinear, {0.15f}, {0.7f}};
  // The target alpha, 120 / 255, equals the quad's starting byte 0x78, so this track changes the
  // brightness and leaves the fading to the alpha track.
  puff->colorTrack = {MotionLerp4, EaseSquare, {c, c, c, 120.0f / 255.0f}, {}};
  puff->elapsed = -0.02 * k;
}

void FunnelSparkle(const D3DXVECTOR3& p, float s, int n) {
  const float f = static_cast<float>(n) / 25.0f;
  const float a = kFullTurn * DrawSnow();
  const float m = 0.9f + 0.2f * DrawSnow();
  // Uses the same 6 * s radius and 5 * s rise as the smoke arms, so the sparkles follow the funnel
  // the smoke draws, the later ones nearer the axis and higher.
  const float radius = (1.0f - EaseRoot4(f)) * 6.0f * s * m;
  const float lift = (0.7f + 0.6f * DrawSnow()) * 5.0f * s * f;
  const float h = (0.15f + 0.15f * DrawSnow()) * s;
  const D3DXVECTOR3 at(p.x + radius * std::cos(a), p.y + lift, p.z + radius * std::sin(a));
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(at, h, h, 0xFFFFFFFF, kHalfTurn / 4.0f), kStreamLayer, 0.3);
  CBillboard* sparkle = RegisterWithTexture(std::move(made), "cross_01");
  if (sparkle == nullptr) return;
  sparkle->alphaTrack = {MotionEnvelope1, EaseLinear, {0.4f}, {0.6f}};
  sparkle->depthTest = false;
  sparkle->elapsed = -(0.4 + 0.04 * n);
}

}  // namespace

CBlizzard::CBlizzard(const D3DXVECTOR3& positionIn, bool listed, bool noRing, double lifetimeIn, double startElapsed,
                     float sizeIn, float spreadIn)
    : CEffect(listed ? kEffectControllerLayer : kStreamLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed,
              listed ? kRegisterAppendOnOverlay : kRegisterNone),
      lifetime(lifetimeIn),
      position(positionIn),
      size(sizeIn),
      spread(spreadIn) {
  if (!listed) {
    carrier = std::make_unique<CBillboard>(PointDesc(position, 0xFFFFFFFF), kStreamLayer, lifetime);
    carrier->sizeTrack = {MotionLerp2, EaseRoot16, {size, size}, {}};
  }
  // Leaves only after the carrier is made: the ring is optional, but an unlisted stream needs its
  // carrier either way.
  if (noRing) return;
  auto made = std::make_unique<CBillboard>(PointDesc(position, 0x786464C8), kStreamLayer, lifetime);
  if (CBillboard* ring = RegisterWithTexture(std::move(made), "circle_11")) {
    ring->sizeTrack = {MotionLerp2, EaseRoot16, {size, size}, {}};
    ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.8f}};
    ring->depthTest = false;
  }
}

CBlizzard::~CBlizzard() = default;

bool CBlizzard::Update(double dt) {
  // A listed stream counts its ticks with the frame's own step.
  const double step = carrier != nullptr ? GatedStep(*this, dt) : dt;
  // A finished carrier ends the stream before any more snow is emitted.
  if (carrier != nullptr && !RunCarrier(*this, *carrier, dt)) return false;
  const uint64_t ticks = TickCount(elapsed, step, kTick);
  // A step covering 5 ticks makes 20 streaks and 5 glows. The index starts at 0 in each update and
  // the count is a multiple of four, so the left and right sides get equal shares.
  for (uint64_t i = 0; i < 4 * ticks; ++i) Streak(i);
  for (uint64_t i = 0; i < ticks; ++i) Glow();
  // With a carrier the end was already decided above, so this is true; a listed stream checks its
  // own clock, after emitting for its last step.
  return carrier != nullptr || lifetime > elapsed;
}

void CBlizzard::Streak(uint64_t index) {
  const double life = 0.3 + 0.1 * RandomUnit();
  const float hw = (0.2f + 0.2f * DrawSnow()) * spread;
  const float hh = (0.002f + 0.018f * DrawSnow()) * hw;
  const uint32_t colour = SnowColour();
  const bool right = (index & 1u) != 0;
  const float side = right ? 1.0f : -1.0f;
  // The right side uses -110 degrees and the left 180 - 110 = 70 degrees, exactly the opposite
  // heading, so the two sides stream against each other.
  const float rotation = right ? kSlant : kHalfTurn + kSlant;
  const float s = 2.0f * DrawSnow() - 1.0f;
  // A listed stream bulges at mid height: s = 0 gives 2, s = -1 gives 1. The factor stretches both
  // the reach and the streak's length, but not its thickness, which was taken from hw beforehand.
  const float k = carrier != nullptr ? 1.0f : 2.0f - std::fabs(s);
  const float x = position.x + side * DrawSnow() * spread * k;
  const D3DXVECTOR3 at(x, position.y + spread * s + side * 0.3f * spread, position.z);
  SpawnRadialSpark(at, colour, k * hw, hh, rotation, 2.7f + 0.5f * DrawSnow(), life);
}

void CBlizzard::Glow() {
  const double life = 0.6 + 0.2 * RandomUnit();
  const float g = (0.05f + 0.05f * DrawSnow()) * spread;
  const uint32_t colour = SnowColour();
  const float s = 2.0f * DrawSnow() - 1.0f;
  float d = 1.0f;
  float c = 1.0f;
  if (carrier == nullptr) {
    // Shifts the bulge above the middle: s = 0.4 gives cos(0) and d = 1.5, while s = -1 gives
    // about 0.71.
    d = 1.0f + 0.5f * std::cos((0.5f * s - 0.2f) * kHalfTurn);
    c = 1.2f;
  }
  const D3DXVECTOR3 start(position.x + spread * d, position.y + spread * (c * s + 0.3f), position.z);
  // The path follows the slant. With sin about -0.94 the far end lies near position.x - 0.88 *
  // spread * d, so a glow starting on the right crosses the point to the left while dropping.
  const D3DXVECTOR3 end = start + 2.0f * spread * d * D3DXVECTOR3(std::sin(kSlant), std::cos(kSlant), 0.0f);
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(start, g / 2.0f, g, colour, kSlant), kStreamLayer, life);
  CBillboard* glow = RegisterWithTexture(std::move(made), "ball_02");
  if (glow == nullptr) return;
  glow->positionTrack = {MotionLerp3, EaseSineArc, {end.x, end.y, end.z}, {}};
  glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.9f}};
  glow->depthTest = false;
}

void CBlizzard::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 1.0f, 1.0f, rects);
}

void MakeBlizzardSet(const D3DXVECTOR3& position, float scale, bool storm, bool ring) {
  for (int i = 0; i < 2; ++i) {
    const float widen = 1.0f + 0.3f * static_cast<float>(i);
    // The pointers can be dropped because listed streams register themselves. At scale 1 the
    // spreads are 12 and 15.6, and the storm adds 16.5 and 21.45; the size is not widened, so the
    // rings of a pair coincide.
    new CBlizzard(position, true, !ring, kSetLife, 0.0, 8.0f * scale, 12.0f * widen * scale);
    if (storm) new CBlizzard(position, true, !ring, kSetLife, 0.0, 11.0f * scale, 16.5f * widen * scale);
  }
}

void LaunchBlizzard(const D3DXVECTOR3& position, float scale) {
  MakeBlizzardSet(position, scale, false, true);
  PlayStreamSounds();
}

void LaunchBlizzardStorm(const D3DXVECTOR3& position, float scale) {
  MakeBlizzardSet(position, scale, true, true);
  PlayStreamSounds();
  PlayEffectSound("ef075", 100);
}

void LaunchBlizzardStreams(const D3DXVECTOR3& position, float scale) { MakeBlizzardSet(position, scale, true, false); }

// At e = 0 the puff is at radius p[1] and at e = 1 it is on the axis, p[2] up. Halfway, at e =
// 0.5, the radius is already down to 0.16 * p[1], while it has made half a turn and an eighth of
// the rise: it rushes in first, then spins and climbs. The duration must not be zero, and the ease
// must not go negative, since pow would then give NaN.
bool TrackSpiralIn(float* out, const float* start, double elapsed, double duration, EaseFn ease, const float* p,
                   const float*) {
  const float e = ease(elapsed / duration);
  const float radius = p[1] * (1.0f - std::pow(e, 0.25f));
  const float angle = p[0] + 2.0f * kFullTurn * e * e;
  out[0] = start[0] + radius * std::sin(angle);
  out[1] = start[1] + p[2] * e * e * e;
  out[2] = start[2] + radius * std::cos(angle);
  return true;
}

void LaunchFrostVortex(const D3DXVECTOR3& position, float scale) {
  for (int i = 0; i < 10; ++i) ClosingRing(position, scale, i);
  // Six arms 60 degrees apart with 50 puffs each make 300 quads in one call; the last puff starts
  // at 0.98 s.
  for (int arm = 0; arm < 6; ++arm) {
    for (int k = 0; k < 50; ++k) SmokeArmPuff(position, scale, arm, k);
  }
  for (int n = 0; n < 25; ++n) FunnelSparkle(position, scale, n);
  for (const char* sound : {"ef048", "ef075", "ef098", "ef112", "ef077"}) PlayEffectSound(sound, 100);
}

}  // namespace efEffect
