/*
 * Runs a sweeping area along an angle with three bolts on the same line, launches it behind a fan
 * of short bolts, and provides an undrawn flare area. Both classes own a carrier billboard that
 * they step themselves and use for their screen rectangles. Unlisted effects are not registered,
 * so whoever holds the pointer must update them. The bolts are separate effects and do not depend
 * on the sweep being run.
 */
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/lightning/lightning_run.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/thunder/thunder.h"
#include "effect/motion.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

constexpr int kSweepLayer = 5;
constexpr float kSweepEighthTurn = 0.3926991f;  // pi / 8

}  // namespace

// Expects t from 0 to 1. The pieces meet at 1 on both joins, so the size does not jump: 0.25 gives
// 0.5, 0.6 gives 1 and 0.925 gives 0.5 again.
float EaseRiseHoldDrop(double t) {
  if (t < 0.5) return static_cast<float>(2.0 * t);
  if (t > 0.85) return static_cast<float>((1.0 - t) / 0.15);
  return 1.0f;
}

CVoltSweep::CVoltSweep(const D3DXVECTOR3& position, float width, bool listedIn, double startElapsed, float angle,
                       float length)
    : CEffect(kSweepLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed,
              listedIn ? kRegisterAppendOnOverlay : kRegisterNone),
      listed(listedIn) {
  // Life follows length, so the sweep moves at a constant 50 units a second: a length of 10 takes
  // 0.2 s. The bolts share this life.
  const double life = 0.02 * length;
  // Angle 0 points along +z and a quarter turn along +x.
  const D3DXVECTOR3 end = position + D3DXVECTOR3(length * std::sin(angle), 0.0f, length * std::cos(angle));
  const D3DXVECTOR3 bend = (position + end) / 2.0f;
  SBillboardDesc desc = WholeTextureDesc(position, 0.0f, width / 2.0f, 0xFFFFFFFF, 0.0f);
  desc.pivotX = -angle;
  carrier = std::make_unique<CBillboard>(desc, kSweepLayer, life);
  carrier->positionTrack = {MotionLerp3, EaseLinear, {end.x, end.y, end.z}, {}};
  carrier->sizeTrack = {MotionLerp2, EaseRiseHoldDrop, {length / 2.0f, width / 2.0f}, {}};
  carrier->pivotTrack = {MotionLerp2, EaseLinear, {angle, 0.0f}, {}};
  // One segment for two units of length, rounded down: 10 and 11 both give 5.
  const int32_t segments = velkor::truncate_to_int32(length) / 2;
  for (int k = 0; k < 3; ++k) {
    new CLightningRun("thunder_04", position, bend, end, (k == 0 ? 0.35f : 0.15f) * width, 0.9f * width, segments,
                      life, 0.1f * length);
  }
  PlayEffectSound("ef153", 100);
  PlayEffectSound("ef931", 100);
}

CVoltSweep::~CVoltSweep() = default;

bool CVoltSweep::Update(double dt) { return carrier != nullptr && RunCarrier(*this, *carrier, dt); }

void CVoltSweep::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 1.0f, 2.0f, rects);
}

CVoltSweep* LaunchLightningVolt(const SEffectRequest& request, bool listed) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  // The direction's x holds an angle in radians here, not a vector component.
  const float facing = request.direction.x;
  SpawnShineFlash(p, 0xC86432, 3.0f * s, 0xC83232, 0.5, 0.0);
  D3DXMATRIX turn;
  // The extra half turn pairs with the negative reach below. Together they leave the sideways part
  // as it was and flip the height, so the bolts point down. Changing one without the other mirrors
  // the fan.
  D3DXMatrixRotationY(&turn, facing + D3DX_PI);
  for (int j = 1; j <= 4; ++j) {
    const float beta = static_cast<float>(j) * kSweepEighthTurn;
    for (const float side : {-1.0f, 1.0f}) {
      // Steps of 22.5 degrees run from steep to level: the first pair points mostly down, and the
      // fourth, at 90 degrees, goes straight sideways.
      const D3DXVECTOR3 spread(side * std::sin(beta), 1.7f * std::cos(beta), 0.0f);
      D3DXVECTOR3 d;
      D3DXVec3TransformNormal(&d, &spread, &turn);
      const float reach = -(2.0f * DrawAmount() + 4.0f);
      auto* bolt = new CLightningRun("thunder_04", p, p + reach * d / 2.0f, p + reach * d, 0.2f * s, 0.8f * s,
                                     velkor::truncate_to_int32(3.0f * s), 0.3, 0.7f * s);
      bolt->depthTest = false;
      // Pairs start 0.02 s apart, the steepest at once and the level one after 0.06 s.
      bolt->elapsed = -0.02 * (j - 1);
    }
  }
  return new CVoltSweep(p, s, listed, request.start, facing, request.param1.AsFloat());
}

CFlareBurst::CFlareBurst(const D3DXVECTOR3& position, double lifetime, double startElapsed, float facing,
                         float scale)
    : CEffect(kSweepLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed, kRegisterNone) {
  SBillboardDesc desc = WholeTextureDesc(position, 1.4f * scale, 1.2f * scale, 0xFFFFFFFF, 0.0f);
  // The shift goes against the sign of facing: 1 gives -0.6 and -1 gives 0.6.
  desc.pivotX = -0.6f * facing;
  carrier = std::make_unique<CBillboard>(desc, kSweepLayer, lifetime);
}

CFlareBurst::~CFlareBurst() = default;

bool CFlareBurst::Update(double dt) { return carrier != nullptr && RunCarrier(*this, *carrier, dt); }

void CFlareBurst::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 1.0f, 1.0f, rects);
}

}  // namespace efEffect
