/*
 * Builds a timed vortex and two one-shot bursts of glows from registered quads. The vortex keeps a
 * carrier quad of its own, which decides when the effect ends and what rectangle it covers, and
 * releases its visible parts once, when its clock crosses a fixed moment. The two launch functions
 * keep no object: they hand out quads whose clocks can start below zero, so later parts wait their
 * turn. The local helpers set tracks through a borrowed pointer and test it for null first.
 */
#include "effect/library/ice/black_hole.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/screen_facing_turn.h"
#include "effect/lightning/thunder_ball.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kHoleLayer = 5;
constexpr double kBurstAt = 0.01;
constexpr double kHolePi = 3.14159265358979323846;

// The colour holds alpha in its top byte, then red, green and blue. Type 2 reads kTable[1],
// 0xFF3232C8, and the circle gives type 7 that same blue. Types outside 1 to 7 skip the table,
// which keeps the index in range, and get a default that depends on the shape.
uint32_t GlowColour(int32_t type, bool circle) {
  constexpr uint32_t kTable[7] = {0xE6C83232, 0xFF3232C8, 0xA064F064, 0xA0969632, 0xF0643296, 0xB4C86432, 0xA0FFFFFF};
  if (circle && type == 7) return 0xFF3232C8;
  if (type >= 1 && type <= 7) return kTable[type - 1];
  return circle ? 0xA06464C8 : 0xA0FFFFFF;
}

// A registered quad at the point over the whole texture, or null.
CBillboard* PointQuad(const char* texture, const D3DXVECTOR3& at, float halfSize, uint32_t colour, int layer,
                      double life) {
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(at, halfSize, halfSize, colour, 0.0f), layer, life);
  return RegisterWithTexture(std::move(made), texture);
}

// A ring growing almost at once to the half size and fading over the last fifth of its life.
void GrowingRing(const char* texture, const D3DXVECTOR3& at, float halfSize, uint32_t colour, int layer,
                 double life) {
  CBillboard* ring = PointQuad(texture, at, 0.0f, colour, layer, life);
  if (ring == nullptr) return;
  ring->sizeTrack = {MotionLerp2, EaseRoot16, {halfSize, halfSize}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.8f}};
  ring->depthTest = false;
}

// Three "circle_11" rings blinking at random, each on its own draws.
void BlinkingRings(const D3DXVECTOR3& at, float halfSize, uint32_t colour, double life, bool overScene,
                   double delay) {
  for (int i = 0; i < 3; ++i) {
    CBillboard* ring = PointQuad("circle_11", at, halfSize, colour, kHoleLayer, life);
    if (ring == nullptr) continue;
    ring->alphaTrack = {MotionEnvelope1, EaseRandomBlink, {0.0f}, {1.0f}};
    if (overScene) ring->depthTest = false;
    // The clock has to climb from -delay to 0 before the life starts to count, so the ring ends at
    // delay + life.
    ring->elapsed = -delay;
  }
}

void FadingGlow(const D3DXVECTOR3& at, float halfSize, uint32_t colour, double life, double delay) {
  CBillboard* glow = PointQuad("ball_02", at, halfSize, colour, kHoleLayer, life);
  if (glow == nullptr) return;
  glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.9f}};
  glow->elapsed = -delay;
}

}  // namespace

CBlackHole::CBlackHole(const D3DXVECTOR3& positionIn, float sizeIn, double lifetimeIn, double startElapsed)
    : CEffect(kHoleLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed, kRegisterInsert),
      lifetime(lifetimeIn),
      position(positionIn),
      size(sizeIn) {
  carrier = std::make_unique<CBillboard>(WholeTextureDesc(position, 0.0f, 0.0f, 0xFFFFFFFF, 0.0f), kHoleLayer,
                                         lifetime);
  carrier->sizeTrack = {MotionLerp2, EaseRoot16, {size, size}, {}};
}

CBlackHole::~CBlackHole() = default;

bool CBlackHole::Update(double dt) {
  if (carrier == nullptr) return false;
  const double step = GatedStep(*this, dt);
  // True only in the step that crosses 0.01: a first step of 0.016 compares 0.016 and 0, the next
  // 0.032 and 0.016. A start clock already at 0.01 or later never bursts.
  if (elapsed >= kBurstAt && elapsed - step < kBurstAt) Burst();
  return RunCarrier(*this, *carrier, dt);
}

void CBlackHole::Burst() {
  CThunderBall::Create(position, 1.1f * size, size / 15.0f, true, lifetime);
  GrowingRing("circle_19", position, 1.4f * size, 0xB4643296, kHoleLayer, lifetime);
  for (int i = 0; i < 2; ++i) GrowingRing("circle_02", position, size, 0xFFFFFFFF, 6, lifetime);
}

void CBlackHole::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 1.0f, 1.0f, rects);
}

// A track calls this as its easing, and each call takes a draw, so two calls in the same frame can
// disagree.
float EaseRandomBlink(double) { return (velkor::random_u32() & 1u) == 0 ? 1.0f : 0.0f; }

void LaunchGlowSphere(const D3DXVECTOR3& p, int32_t colourType, float s) {
  const uint32_t colour = GlowColour(colourType, false);
  for (int c = 0; c < 30; ++c) {
    const double f = c / 30.0;
    // Gives 30 levels from -90 to +84 degrees with six glows on each, 180 in all. At the lowest
    // level cos(phi) is practically 0, so its six glows fall on one point.
    const double phi = kHolePi * f - kHolePi / 2.0;
    const double delay = 0.4 * f;
    for (int k = 0; k < 6; ++k) {
      const double theta = k * kHolePi / 3.0;
      const D3DXVECTOR3 on(static_cast<float>(std::cos(theta) * std::cos(phi)), static_cast<float>(std::sin(phi)),
                           static_cast<float>(std::sin(theta) * std::cos(phi)));
      // The later a glow starts, the shorter it lives: delay + (1.6 - delay) ends them all at 1.6
      // s, and the rings below end there too with 0.4 + 1.2.
      FadingGlow(p + s * on, 0.2f * s, colour, 1.6 - delay, delay);
    }
  }
  BlinkingRings(p, s, colour, 1.2, true, 0.4);
  PlayEffectSound("ef048", 100);
  PlayEffectSound("ef075b", 100);
  PlayEffectSound("ef228", 100, 0.4);
  PlayEffectSound("ef109b", 100, 0.4);
}

void LaunchGlowCircle(const D3DXVECTOR3& p, int32_t colourType, float s) {
  const uint32_t colour = GlowColour(colourType, true);
  const D3DXMATRIX facing = ScreenFacingTurn();
  for (int i = 0; i < 60; ++i) {
    const double a = 2.0 * kHolePi * i / 60.0;
    const D3DXVECTOR3 flat(static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a)), 0.0f);
    D3DXVECTOR3 v;
    // Transformed as a direction, so a shift in the matrix has no effect. The turn is read once,
    // so the circle keeps the plane it was launched in.
    D3DXVec3TransformNormal(&v, &flat, &facing);
    FadingGlow(p + s * v, 0.2f * s, colour, 0.6, 0.0);
  }
  BlinkingRings(p, s, colour, 0.6, false, 0.0);
}

}  // namespace efEffect
