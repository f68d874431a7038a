/*
 * Builds lava, energy and magic circle effects out of short-lived billboards that carry their own
 * motion tracks. The two held effects act as emitters: Update turns the elapsed clock and dt into
 * a number of period boundaries, spawns that many batches and keeps no pointer to them. Position
 * is read at spawn time, so moving an emitter shifts what it makes next and leaves quads already
 * in flight alone. The arms for the held effects return the new object to the caller, while the
 * magic circle arm has nothing to hold and returns null.
 */
#include "effect/library/large_spells/magma_pool.h"

#include <array>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/period_count.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kHeldSpellLayer = 5;

// Makes a square quad, with halfSize used for both axes, and passes ownership to
// RegisterWithTexture. The result may be null, so callers test it before setting tracks.
CBillboard* HeldSpellQuad(const char* texture, const D3DXVECTOR3& at, float halfSize, uint32_t colour,
                          float rotation, int layer, double life) {
  return RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, halfSize, halfSize, colour, rotation), layer, life), texture);
}

uint32_t EnergyParticleColour(int32_t kind) {
  switch (kind) {
    case 1: return 0xC6C85032;
    case 4: return 0xB4C86432;
    case 5: return 0xC6C86496;
    case 7: return 0xB46464C8;
    default: return 0xB432C832;
  }
}

// The index is the disc number used in CEnergyBall::Update: entry 0 is the black backing disc, 1
// to 3 the turning ones. The alphas step down 200, 180, 160, 140 in every row, so the kinds differ
// only in hue.
std::array<uint32_t, 4> EnergyDiscPalette(int32_t kind) {
  switch (kind) {
    case 1: return {0xC8000000, 0xB4C85032, 0xA0C83232, 0x8CC86432};
    case 4: return {0xC8000000, 0xB4FFD700, 0xA03C3C14, 0x8CC86432};
    case 5: return {0xC8000000, 0xB4C86496, 0xA028143C, 0x8C643296};
    case 7: return {0xC8000000, 0xB487CDEB, 0xA03232C8, 0x8C6464C8};
    default: return {0xC8000000, 0xB464FA14, 0xA0145014, 0x8C32C832};
  }
}

CEffect* MagicCircleArm(const SEffectRequest& request) {
  SpawnMagicCircle(request.position, request.scale);
  return nullptr;
}

// The first request parameter picks the colours. The pointer is released to the caller, which
// becomes the owner, as Update never reports an end by itself.
CEffect* EnergyBallArm(const SEffectRequest& request) {
  return std::make_unique<CEnergyBall>(request.position, request.scale, request.param1.AsInt()).release();
}

CEffect* MagmaArm(const SEffectRequest& request) {
  return std::make_unique<CMagma>(request.position, request.scale).release();
}

constexpr library_arm_t kMagmaPoolArms[] = {
    {415, MagicCircleArm},
    {683, EnergyBallArm},
    {685, MagmaArm},
};

}  // namespace

CMagma::CMagma(const D3DXVECTOR3& positionIn, float sizeIn)
    : CEffect(kHeldSpellLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      size(sizeIn) {}

bool CMagma::Update(double dt) {
  // The count catches up after a long frame: three boundaries crossed in one update give three
  // ring pairs and 24 drops. With none crossed nothing is spawned.
  for (int n = PeriodsCrossed(elapsed, dt, 0.1); n > 0; --n) {
    SpawnPrimitiveQuickGrow("circle_02", position, 0.5, 1.7f * 0.7f * size, 0xFFC89664, 5);
    SpawnPrimitiveQuickGrow("circle_02", position, 0.5, 1.7f * 0.7f * size, 0xC8000000, 2);
    for (int i = 0; i < 8; ++i) ThrowDrop();
  }
  return true;
}

void CMagma::ThrowDrop() {
  const float w = (0.4f * DrawAmount() + 0.1f) * 0.7f * size;
  // The random part is 0 to 114, so alpha runs from 140 to 254 and cannot overflow its byte when
  // shifted to the top.
  const uint32_t colour = ((140u + velkor::random_u32() % 115u) << 24) | 0xC86432u;
  const double life = 0.8 + 0.39999999999999991 * RandomUnit();
  CBillboard* drop = HeldSpellQuad("ball_02", position, w, colour, 0.0f, kHeldSpellLayer, life);
  const float a1 = DrawBelowOne() * kFullTurn;
  const float a2 = DrawBelowOne() * kFullTurn;
  const D3DXVECTOR3 d = DirectionFromAngles(a2, a1);
  // With size 9 and draws of 0.5, q is 3, m is 2.5 and n is 30, so a direction of (1, 0, 0)
  // launches the drop at (7.5, 30, 0), mostly upwards, against a pull of 30 downwards.
  const float q = 5.0f - 4.0f * DrawAmount();
  const float m = (DrawAmount() + 2.0f) * size / 9.0f;
  const float n = (20.0f * DrawAmount() + 20.0f) * size / 9.0f;
  // The test comes after the draws, so a drop that could not be made still uses up the same random
  // numbers as one that was.
  if (drop == nullptr) return;
  drop->positionTrack = {MotionBallistic3, EaseLinear, {q * d.x * m, n + q * d.y, q * d.z * m}, {0.0f, -30.0f, 0.0f}};
  drop->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.7f}};
}

CEnergyBall::CEnergyBall(const D3DXVECTOR3& positionIn, float sizeIn, int32_t kindIn)
    : CEffect(kHeldSpellLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      size(sizeIn),
      kind(kindIn) {}

bool CEnergyBall::Update(double dt) {
  const uint32_t particle = EnergyParticleColour(kind);
  // Two cadences share one clock. Glows live 0.4 s and come every 0.02 s, so about twenty are in
  // flight; discs live 0.5 s and come every 0.25 s, so about two sets of four overlap and the ball
  // has no gap.
  for (int n = PeriodsCrossed(elapsed, dt, 0.02); n > 0; --n) {
    const float a1 = DrawBelowOne() * kFullTurn;
    const float a2 = DrawBelowOne() * kFullTurn;
    const float r = (2.0f * DrawAmount() + 4.0f) * 0.3f * size;
    const D3DXVECTOR3 start = position + r * DirectionFromAngles(a2, a1);
    const float half = (0.3f * DrawAmount() + 0.3f) * 0.3f * size;
    CBillboard* glow = HeldSpellQuad("ball_05", start, half, particle, 0.0f, kHeldSpellLayer, 0.4);
    if (glow == nullptr) continue;
    // The target is copied as plain floats, so a glow heads for where the ball was at its spawn,
    // even if SetPosition moves the ball meanwhile.
    glow->positionTrack = {MotionLerp3, EaseSquare, {position.x, position.y, position.z}, {}};
    glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.98f}};
  }
  const std::array<uint32_t, 4> palette = EnergyDiscPalette(kind);
  constexpr float kGrowth[4] = {1.0f, 0.8f, 1.0f, 1.2f};
  constexpr float kSpin[4] = {0.0f, 1.0f, -0.8f, 0.6f};
  for (int n = PeriodsCrossed(elapsed, dt, 0.25); n > 0; --n) {
    for (int i = 0; i < 4; ++i) {
      // An eighth of a turn per disc, so the three galaxy discs start at 45, 90 and 135 degrees.
      const float rotation = 0.785398185f * static_cast<float>(i);
      CBillboard* disc = HeldSpellQuad(i == 0 ? "circle_02" : "galaxy01", position, 0.0f, palette[i], rotation,
                                       i == 0 ? 2 : kHeldSpellLayer, 0.5);
      if (disc == nullptr) continue;
      const float g = kGrowth[i] * size;
      disc->sizeTrack = {MotionLerp2Until, EaseLinear, {g, g}, {0.45f}};
      // The target is an absolute angle, hence the starting rotation is added. 12.566371 is two
      // full turns, so a spin of -0.8 turns the disc 1.6 times backwards. Disc 0 has no spin and
      // gets no track.
      if (kSpin[i] != 0.0f) disc->rotationTrack = {MotionLerp1, EaseLinear, {rotation + 12.566371f * kSpin[i]}, {}};
      disc->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.55f}};
    }
  }
  return true;
}

void SpawnMagicCircle(const D3DXVECTOR3& p, float s) {
  struct Circle {
    const char* texture;
    uint32_t colour;
    int layer;
    float spin;
  };
  // Two pairs turning opposite ways. In a pair the coloured ring on layer 5 and the black one on
  // layer 6 share texture and spin, so they stay aligned.
  constexpr Circle kCircles[4] = {{"magic_01", 0xDCC86432, 5, 1.0f},
                                  {"magic_01", 0x78000000, 6, 1.0f},
                                  {"magic_02", 0xDCC83232, 5, -1.0f},
                                  {"magic_02", 0x78000000, 6, -1.0f}};
  for (const Circle& circle : kCircles) {
    CBillboard* ring = HeldSpellQuad(circle.texture, p, s, circle.colour, 0.0f, circle.layer, 2.0);
    if (ring == nullptr) continue;
    ring->depthTest = false;
    ring->sizeTrack = {MotionLerp2Until, EaseSqrt, {2.0f * s, 2.0f * s}, {0.6f}};
    ring->rotationTrack = {MotionLerp1Until, EaseRoot8, {12.566371f * circle.spin}, {0.6f}};
    ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.8f}};
  }
  CBillboard* glow = HeldSpellQuad("magic_01", p, 2.0f * s, 0x50C86432, 0.0f, 5, 0.7);
  if (glow != nullptr) {
    // A negative clock delays the start: the glow runs from 1.2 s to 1.9 s, inside the 2 s life of
    // the rings. It begins at 2 s in half-size, the size the rings grow to, and spreads on to 2.6.
    glow->elapsed = -1.2;
    glow->depthTest = false;
    glow->sizeTrack = {MotionLerp2, EaseSqrt, {2.6f * s, 2.6f * s}, {}};
    glow->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.5f}};
  }
  PlayEffectSound("ef096b", 100);
  PlayEffectSound("ef098", 100);
}

bool RegisterMagmaPoolArms(CEffectArmTable& arms) { return RegisterArmList(arms, kMagmaPoolArms); }

}  // namespace efEffect
