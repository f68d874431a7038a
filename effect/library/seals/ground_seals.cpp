/*
 * Keeps ground marks alive by emitting short-lived quads over and over instead of holding
 * permanent ones. CGroundSeal::Update handles stop and visibility, then passes the gated step to
 * the subclass's Emit, where TickCount turns the shared elapsed time into a number of quads for
 * each period. The setters only store values that the next update reads, so quads already emitted
 * keep their place, size and colour and fade out by themselves. The arms at the end create the
 * seals by id and return them, so that the requester can steer them.
 */
#include "effect/library/seals/ground_seals.h"

#include <cmath>
#include <memory>
#include <optional>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/seals/seal_quads.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/seals/yinyang.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr int kSealLayer = 5;
constexpr uint32_t kFlowerDisc = 0x28969632;
constexpr uint32_t kFlowerRing = 0x3C969632;
constexpr uint32_t kFlowerStreak = 0x78969632;
constexpr uint32_t kFlowerMote = 0x5D969632;

// Truncates toward zero; alpha 200 at factor 0.3 gives 60.
uint32_t Scaled(uint32_t alpha, float factor) { return static_cast<uint32_t>(static_cast<float>(alpha) * factor); }

// The flower's quads come in pairs: one lying on the ground, one facing the viewer.
void SpawnFlowerPair(const D3DXVECTOR3& centre, float half, uint32_t colour, double lifetime, const char* texture,
                     std::optional<float> grownHalf) {
  // Without grownHalf both quads keep their first size; with it they grow from half to that size.
  // The flat quad already has its fade from SpawnSealGroundQuad, while the facing one needs its
  // own SetEnvelope below. A refused flat quad does not stop the facing one.
  CPrimitive* flat = SpawnSealGroundQuad(centre, half, colour, kSealLayer, lifetime, texture);
  if (flat != nullptr && grownHalf) SetSizeTrack(*flat, EaseSqrt, *grownHalf, *grownHalf);
  CBillboard* facing = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(centre, half, half, colour, 0.0f), kSealLayer, lifetime), texture);
  if (facing == nullptr) return;
  if (grownHalf) SetSizeTrack(*facing, EaseSqrt, *grownHalf, *grownHalf);
  SetEnvelope(*facing, 0.1f, 0.7f);
}

CEffect* YinyangArm(const SEffectRequest& request) { return PlayYinyang(request.position, request.scale); }
CEffect* GreenSquareArm(const SEffectRequest& request) {
  return new CSquareTrap(request.position, request.scale, 0xC832C832);
}
CEffect* BlueSquareArm(const SEffectRequest& request) {
  return new CSquareTrap(request.position, request.scale, 0xC83232C8);
}
CEffect* FlowerLightArm(const SEffectRequest& request) { return new CFlowerLight(request.position, request.scale); }

constexpr library_arm_t kHeldSealArms[] = {
    {402, FlowerLightArm}, {598, GreenSquareArm}, {599, BlueSquareArm}, {719, YinyangArm}};

}  // namespace

// The register kind is left to the subclass: the square trap passes kRegisterInsert, the flower
// kRegisterAppendOnOverlay.
CGroundSeal::CGroundSeal(const D3DXVECTOR3& centreIn, float scaleIn, int registerKind)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, registerKind),
      centre(centreIn),
      scale(scaleIn) {}

void CGroundSeal::SetPosition(const D3DXVECTOR3& position) { centre = position; }
void CGroundSeal::SetScale(float value) { scale = value; }
// Only records the request. A nonzero level arriving before the next update withdraws it again.
void CGroundSeal::SetAlive(int level) { stopRequested = level == 0; }
void CGroundSeal::SetFlag(int value, int /*unused*/) { visible = value != 0; }

// The stop is tested before visibility, so a hidden seal can still end. The step is gated only
// when something will be emitted.
bool CGroundSeal::Update(double dt) {
  if (stopRequested) return false;
  if (visible) Emit(GatedStep(*this, dt));
  return true;
}

CSquareTrap::CSquareTrap(const D3DXVECTOR3& centreIn, float scaleIn, uint32_t colourIn)
    : CGroundSeal(centreIn, scaleIn, kRegisterInsert), colour(colourIn) {}

void CSquareTrap::Emit(double step) {
  const float s = scale;
  const uint32_t a = colour >> 24;
  const uint32_t rgb = colour & 0x00FFFFFFu;
  for (uint64_t k = TickCount(elapsed, step, 0.2); k > 0; --k) {
    // No rgb is merged in, so this backing quad is black, on layer 2 instead of kSealLayer. Alpha
    // 200 becomes 200 * 120 / 255 = 94.
    SpawnSealGroundQuad(centre, 1.2f * s, (a * 120 / 255) << 24, 2, 0.5, "square01");
  }
  for (uint64_t k = TickCount(elapsed, step, 0.1); k > 0; --k) {
    SpawnSealGroundQuad(centre, 0.9f * s, Scaled(a, 0.3f) << 24 | rgb, kSealLayer, 0.5, "square03");
  }
  for (uint64_t k = TickCount(elapsed, step, 0.9); k > 0; --k) {
    // Starts at half size 0 and swells to the full scale through the size track; without the track
    // it would have no extent.
    CPrimitive* ring = SpawnSealGroundQuad(centre, 0.0f, Scaled(a, 0.7f) << 24 | rgb, kSealLayer, 2.4, "square02");
    if (ring != nullptr) SetSizeTrack(*ring, EaseSqrt, s, s);
  }
}

CFlowerLight::CFlowerLight(const D3DXVECTOR3& centreIn, float scaleIn)
    : CGroundSeal(centreIn, scaleIn, kRegisterAppendOnOverlay) {}

// The four loops read the same elapsed and step, so no timer is stored for each. Discs keep a
// fixed size, while rings start at zero and grow to 1.2 x scale.
void CFlowerLight::Emit(double step) {
  const float s = scale;
  for (uint64_t k = TickCount(elapsed, step, 0.1); k > 0; --k) {
    SpawnFlowerPair(centre, 0.9f * s, kFlowerDisc, 0.5, "circle_02", std::nullopt);
  }
  for (uint64_t k = TickCount(elapsed, step, 0.9); k > 0; --k) {
    SpawnFlowerPair(centre, 0.0f, kFlowerRing, 2.4, "circle_11", 1.2f * s);
  }
  for (uint64_t k = TickCount(elapsed, step, 0.1); k > 0; --k) SpawnSealStreak(centre, s, kFlowerStreak, kSealLayer);
  for (uint64_t k = TickCount(elapsed, step, 0.1); k > 0; --k) {
    const float a = DrawBelowOne() * kFullTurn;
    // Motes start inside the disc of radius s, unlike the streaks, which SpawnSealStreak places
    // near its rim.
    const float r = DrawAmount() * s;
    const D3DXVECTOR3 p = centre + D3DXVECTOR3(std::cos(a) * r, 0.0f, std::sin(a) * r);
    const float g = (DrawAmount() * 0.2f + 0.2f) * s;
    SpawnSealMote(p, g, s, kFlowerMote, kSealLayer, "ball_02");
  }
}

bool RegisterHeldSealArms(CEffectArmTable& arms) { return RegisterArmList(arms, kHeldSealArms); }

}  // namespace efEffect
