/*
 * Plays a capture as two streams of rings and two waves of sparks, all tinted by one colour looked
 * up from the request's variant. Each CHokaku lives for its duration and lays down a new
 * short-lived ring per period, starting at the angle reached so far, so overlapping rings read as
 * one turning ring. The sparks need no controller: a wave is created in a single call and spread
 * over time by growing delays. The two controllers differ in spin, radius and alpha, and share no
 * state.
 */
#include "effect/library/status/capture_rings.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kCaptureLayer = 5;
constexpr double kRingPeriod = 0.1;
constexpr double kCaptureQuadLife = 0.7;
constexpr float kCaptureTurn = 6.28318548f;

// The colour with its alpha scaled by `factor`, truncated.
uint32_t TruncatedAlpha(uint32_t argb, float factor) {
  // Alpha 0x6E is 110, and 110 * 0.6 gives 66, or 0x42. The factor must keep the product below
  // 256, as a larger float does not fit the byte it is cast to.
  return WithAlpha(argb, static_cast<uint8_t>(static_cast<float>(argb >> 24) * factor));
}

void SpawnFallingSpark(const D3DXVECTOR3& ground, float h, float w, uint32_t faded, uint32_t colour, double delay) {
  CBillboard* spark = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(ground + D3DXVECTOR3(0.0f, h, 0.0f), w, 2.0f * w, faded, 0.0f),
                                   kCaptureLayer, kCaptureQuadLife),
      "ball_02");
  if (spark == nullptr) return;
  // Falls from `h` above the ground to the ground point while both sides triple, and the colour
  // track brings the faded start up to the full colour.
  spark->positionTrack = {MotionLerp3, EaseSqrt, {ground.x, ground.y, ground.z}, {}};
  spark->sizeTrack = {MotionLerp2, EaseLinear, {3.0f * w, 6.0f * w}, {}};
  const float_color_t target = UnpackColor(colour);
  spark->colorTrack = {MotionLerp4, EaseLinear, {target[0], target[1], target[2], target[3]}, {}};
  SetEnvelope(*spark, 0.1f, 0.9f);
  DelayParticle(*spark, delay);
}

void SpawnInboundStreak(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float w2, uint32_t faded, double delay) {
  CPrimitive* streak = RegisterWithTexture(
      std::make_unique<CPrimitive>(WholeTextureDesc(from, 0.1f * w2, 2.0f * w2, faded, 0.0f), kCaptureLayer, false,
                                   D3DXVECTOR3(0.0f, 1.0f, 0.0f), kCaptureQuadLife),
      "ball_03");
  if (streak == nullptr) return;
  streak->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
  SetEnvelope(*streak, 0.2f, 0.8f);
  DelayParticle(*streak, delay);
  // The axis runs from the target back to the start and is normalised, so the distance flown does
  // not affect its length.
  const D3DXVECTOR3 flight = from - to;
  D3DXVec3Normalize(&streak->axis, &flight);
  streak->alignToAxis = true;
  streak->faceCameraAroundAxis = true;
}

}  // namespace

CHokaku::CHokaku(const D3DXVECTOR3& positionIn, uint32_t colourIn, float spinIn, double durationIn, float radiusIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      position(positionIn),
      radius(radiusIn),
      colour(colourIn),
      spin(spinIn) {}

bool CHokaku::Update(double dt) {
  // A long update can cross several periods and then makes several rings, all at the same angle
  // because `elapsed` does not change inside the loop.
  const uint64_t rings = TickCount(elapsed, dt, kRingPeriod);
  const D3DXVECTOR3 raised = position + D3DXVECTOR3(0.0f, 0.3f, 0.0f);
  for (uint64_t i = 0; i < rings; ++i) {
    const float r0 = static_cast<float>(elapsed) * spin;
    CPrimitive* ring = RegisterWithTexture(
        std::make_unique<CPrimitive>(WholeTextureDesc(raised, radius, radius, colour, r0), kCaptureLayer, false,
                                     D3DXVECTOR3(0.0f, 1.0f, 0.0f), 0.5),
        "s_ring0");
    if (ring == nullptr) continue;
    // Each ring turns a further 0.2 radians times the spin. With spin -1 at 0.4 s it starts at
    // -0.4 and ends at -0.6.
    ring->rotationTrack = {MotionLerp1, EaseLinear, {r0 + 0.2f * spin}, {}};
    SetEnvelope(*ring, 0.1f, 0.7f);
  }
  return duration > elapsed;
}

void SpawnCaptureSparks(const D3DXVECTOR3& position, uint32_t colour, float size, double delay) {
  const uint32_t faded = TruncatedAlpha(colour, 0.6f);
  for (int i = 0; i < 60; ++i) {
    // Spark i and its streak share this start, so the last pair of a wave comes 0.59 s after the
    // first.
    const double start = delay + 0.01 * i;
    const float theta = DrawBelowOne() * kCaptureTurn;
    const float r = DrawAmount() * size;
    const D3DXVECTOR3 ground = position + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
    const float h = (0.5f * DrawAmount() + 2.0f) * size * 4.0f;
    const float w = (0.2f * DrawAmount() + 0.2f) * size;
    SpawnFallingSpark(ground, h, w, faded, colour, start);

    const float w2 = (0.2f * DrawAmount() + 0.2f) * size;
    const float k = 0.1f * DrawAmount() + 0.9f;
    const float phi = DrawBelowOne() * kCaptureTurn;
    const D3DXVECTOR3 inner = position + D3DXVECTOR3(k * size * std::cos(phi), 0.0f, k * size * std::sin(phi));
    const float lift = (0.9f * DrawAmount() + 1.8f) * size;
    const D3DXVECTOR3 outer =
        position + D3DXVECTOR3(1.25f * k * size * std::cos(phi), lift, 1.25f * k * size * std::sin(phi));
    // Starting three more steps beyond `outer` puts the streak at four times the offset from
    // `inner`. With k * size = 1 and a lift of 2.25, it flies from radius 2 and height 9 down to
    // radius 1 at the height of `position`.
    SpawnInboundStreak(outer + 3.0f * (outer - inner), inner, w2, faded, start);
  }
}

uint32_t CaptureColour(int32_t kind) {
  constexpr uint32_t kKinds[] = {0x6EFA5032, 0x823C3CFA, 0x6432C832, 0x64789632,
                                 0x785032A0, 0x6EC88232, 0x6E64A0DC};
  // Kinds count from 1 and the table from 0, so kind 3 reads entry 2. The upper bound must follow
  // the table's length if a colour is added.
  if (kind < 1 || kind > 7) return 0x64787878;
  return kKinds[kind - 1];
}

namespace {

CEffect* CaptureArm(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const uint32_t colour = CaptureColour(request.variant);
  PlayEffectSound("ef805", 100);
  PlayEffectSound("ef70z2", 100);
  // The wider ring turns backwards at half alpha, the shift rounding down: 0x6E becomes 0x37.
  // release() stops the unique_ptr from deleting the controller at the end of the statement, and
  // no pointer is kept here.
  std::make_unique<CHokaku>(p, WithAlpha(colour, static_cast<uint8_t>((colour >> 24) >> 1)), -1.0f, 1.0, 1.3f * s)
      .release();
  std::make_unique<CHokaku>(p, colour, 1.0f, 1.0, s).release();
  SpawnCaptureSparks(p, colour, s, 0.0);
  // The second wave begins at 0.5 s, before the first has started its last sparks at 0.59 s, so
  // the two overlap without a gap.
  SpawnCaptureSparks(p, colour, s, 0.5);
  return nullptr;
}

constexpr library_arm_t kCaptureArms[] = {{604, CaptureArm}};

}  // namespace

bool RegisterCaptureArms(CEffectArmTable& arms) { return RegisterArmList(arms, kCaptureArms); }

}  // namespace efEffect
