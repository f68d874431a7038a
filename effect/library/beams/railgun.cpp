/*
 * Builds the rail gun shot and the two helpers that shape its beam. LaunchRailgun reads the
 * request, plays the sounds, spawns flashes and delayed bolts, then creates a CRailgun, whose
 * constructor makes an unregistered carrier and a separately registered beam quad. Carrier and
 * beam use the same duration and easing, so the area reported for the screen opens and closes with
 * the visible beam. Update advances the carrier, which decides when the effect ends, and calls
 * Pulse on a fixed period until the beam starts to close.
 */
#include "effect/library/beams/railgun.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/lightning/lightning_run.h"
#include "effect/library/common/carrier_steps.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

constexpr int kRailLayer = 5;
constexpr double kRailPulsePeriod = 0.05;
constexpr double kRailPulseLife = 0.3;
constexpr float kRailQuarterTurn = 1.5707964f;
constexpr float kRailEighthTurn = 0.3926991f;

}  // namespace

// Used as the easing of a size track, this runs from the start size to the target and back again:
// 0.5 at t = 0.025, 1 from 0.05 to 0.9, 0.5 at 0.95 and 0 at 1. Tracks using it therefore start
// from the closed size.
float EaseFlashHoldFall(double t) {
  if (t < 0.05) return static_cast<float>(t / 0.05);
  if (t > 0.9) return static_cast<float>((1.0 - t) / 0.1);
  return 1.0f;
}

// A length of 150 and a width of 3 give a repeat of 12.5. The test keeps a zero width from
// dividing.
float BeamTextureRepeat(float length, float width) { return width != 0.0f ? length / width * 0.25f : 0.0f; }

CRailgun::CRailgun(const D3DXVECTOR3& positionIn, float widthIn, bool coolColors, double durationIn, float facingIn,
                   float lengthIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(durationIn),
      position(positionIn),
      facing(facingIn),
      length(lengthIn),
      width(widthIn),
      cool_colors(coolColors) {
  const bool backwards = facing < 0.0f;
  SBillboardDesc area = WholeTextureDesc(position, length, 0.0f, 0xFFFFFFFF, 0.0f);
  // Puts the pivot on the muzzle edge, so the area reaches 2 x length to the facing side only.
  area.pivotX = backwards ? 1.0f : -1.0f;
  carrier = std::make_unique<CBillboard>(area, kRailLayer, duration);
  carrier->sizeTrack = {MotionLerp2, EaseFlashHoldFall, {length, 0.35f * width}, {}};

  // The quad is built upright, with length as its half height, and turned a quarter turn to lie
  // sideways. The sign of the turn and the pivot at its end make it leave the muzzle towards the
  // facing.
  SBillboardDesc beamDesc =
      WholeTextureDesc(position, 0.0f, length, 0xFFFFFFFF, backwards ? kRailQuarterTurn : -kRailQuarterTurn);
  beamDesc.pivotY = -1.0f;
  beamDesc.uv[0] = 0.75f;
  beamDesc.uv[3] = BeamTextureRepeat(length, width);
  auto made = std::make_unique<CBillboard>(beamDesc, kRailLayer, duration);
  if (CBillboard* beam = RegisterWithTexture(std::move(made), cool_colors ? "beam_00" : "beam_02")) {
    beam->sizeTrack = {MotionLerp2, EaseFlashHoldFall, {width / 2.0f, length}, {}};
    // Entries 1 and 3 change at the same rate, so the texture scrolls while its repeat stays
    // constant.
    beam->uvTrack = {MotionRate4, EaseLinear, {0.0f, -5.0f, 0.0f, -5.0f}, {}};
    beam->depthTest = false;
  }
}

// Stays in this file, where CBillboard is complete for the carrier's unique_ptr.
CRailgun::~CRailgun() = default;

void CRailgun::Pulse() {
  const float s = 0.8f * width;
  // Leans the upright axis towards the facing; ring and tube share it.
  const D3DXVECTOR3 tilt(facing, 1.0f, 0.0f);
  const SBillboardDesc ringDesc =
      WholeTextureDesc(position, 0.0f, 0.0f, cool_colors ? 0x78643296 : 0x78C86432, 0.0f);
  auto madeRing =
      std::make_unique<CPrimitive>(ringDesc, kRailLayer, false, D3DXVECTOR3(0.0f, 1.0f, 0.0f), kRailPulseLife);
  if (CPrimitive* ring = RegisterWithTexture(std::move(madeRing), "circle_02")) {
    ring->sizeTrack = {MotionLerp2, EaseRoot4, {1.1f * s, 1.1f * s}, {}};
    ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.7f}};
    ring->axis = tilt;
    ring->alignToAxis = true;
    ring->depthTest = false;
  }

  SEffectModelDesc desc;
  desc.position = position;
  desc.scale = D3DXVECTOR3(0.7f * s, 4.0f * s, 0.7f * s);
  // A random starting angle keeps successive tubes from looking alike; each then turns another 9
  // degrees, a tenth of a quarter turn.
  desc.angle = kFullTurn * DrawAmount();
  desc.colourA = desc.colourB = cool_colors ? 0x64643296 : 0x64C86432;
  desc.window[2] = 3.0f;
  auto* tube = new CEffectModel(desc, kRailLayer, kRailPulseLife);
  if (!tube->model.CreateCylinder(12, 1.5f, 1.0f)) return;
  LoadEffectTexture(&tube->texture, "effect09");
  // Clears only the alpha of colourA; colourB keeps its own, so the tube fades out towards one
  // end.
  tube->start.colourA &= 0x00FFFFFFu;
  // The tube widens from 0.7 s to s while its height falls from 4 s to 0.
  tube->scaleTrack = {MotionLerp3, EaseLinear, {s, 0.0f, s}, {}};
  tube->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + kRailQuarterTurn / 10.0f}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
  tube->axis = tilt;
  tube->upAligned = true;
  tube->cull = false;
  tube->depthTest = false;
}

bool CRailgun::Update(double dt) {
  if (carrier == nullptr || !RunCarrier(*this, *carrier, dt)) return false;
  // The same 90 % at which EaseFlashHoldFall begins to fall, so no pulse starts on a closing beam.
  const double limit = 0.9 * duration;
  const double from = elapsed - dt;
  if (from >= limit) return true;
  const uint64_t pulses = TickCount(elapsed, dt, kRailPulsePeriod);
  for (uint64_t k = 0; k < pulses; ++k) {
    // Ticks are timed from the start of the frame. With a duration of 1, a frame from 0.88 to 0.98
    // holding two ticks pulses for 0.88 and stops at 0.93.
    if (from + kRailPulsePeriod * static_cast<double>(k) > limit) break;
    Pulse();
  }
  return true;
}

void CRailgun::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 1.0f, 2.0f, rects);
}

CRailgun* LaunchRailgun(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const float facing = request.direction.x;
  const bool cool = request.param2.AsFloat() != 0.0f;
  const float duration = request.param1.AsFloat();
  for (const char* sound : {cool ? "ef925c" : "ef925b", cool ? "ef077d" : "ef077c", "ef048", "ef082", "ef153",
                            "ef810", "ef931"}) {
    PlayEffectSound(sound, 100);
  }
  for (int i = 0; i < 2; ++i) {
    SpawnShineFlash(p, cool ? 0x643296 : 0xC86432, 3.0f * s, cool ? 0x3232C8 : 0xC83232, 1.5 * duration, 0.0);
  }
  // A duration beyond 32 bits of volleys (or NaN) makes the single volley of a zero duration.
  const int32_t volleys = std::max(1, velkor::truncate_to_int32(std::max(1.0, 0.9 * duration / 0.2)));
  const char* const boltTexture = cool ? "thunder_00" : "thunder_04";
  for (int32_t r = 0; r < volleys; ++r) {
    // Four angles of 22.5 to 90 degrees, mirrored by side, make the eight bolts of a volley. The
    // added 0.7 pushes the fan forward, so even the 90 degree pair leans towards the facing.
    for (int j = 1; j <= 4; ++j) {
      const float beta = static_cast<float>(j) * kRailEighthTurn;
      for (const float side : {-1.0f, 1.0f}) {
        const D3DXVECTOR3 d(facing * (std::cos(beta) + 0.7f), side * std::sin(beta), 0.0f);
        const float reach = s * (4.0f + 2.0f * DrawAmount());
        auto* bolt = new CLightningRun(boltTexture, p, p + reach * d / 2.0f, p + reach * d, 0.2f * s, 0.8f * s,
                                       velkor::truncate_to_int32(3.0f * s), 0.3, 0.7f * s);
        bolt->depthTest = false;
        // Negative elapsed time delays the start: r = 1 and j = 3 wait 0.24 s. Both sides get the
        // same delay, so bolts appear as mirrored pairs.
        bolt->elapsed = -(0.2 * r + 0.02 * (j - 1));
      }
    }
  }
  // The length is half the drawn extent, so the beam reaches 300 units.
  return new CRailgun(D3DXVECTOR3(p.x, p.y, p.z - 1.0f), s, cool, duration, facing, 150.0f);
}

}  // namespace efEffect
