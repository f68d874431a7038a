/*
 * Runs two pillar-of-light effects that share one opening, described by a constant table entry for
 * each look. The constructors spawn the opening and the sounds at once; Update then adds cones,
 * rings, bolts and sparkles as the effect's clock passes multiples of fixed periods. Every part is
 * an effect with its own lifetime, so parts already spawned play on after Update has returned
 * false. The controllers therefore end by counting what they spawned, and `duration` sets only how
 * long the opening parts live.
 */
#include "effect/library/character_skills/light_pillars.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/flash_envelope.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/common/tick_count.h"
#include "effect/lightning/lightning_volt.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

constexpr int kPillarLayer = 5;
// Half the height of the pillar's billboard, but the whole height of the bolts beside it. It does
// not grow with the size of the effect.
constexpr float kPillarHalfHeight = 40.0f;
constexpr double kYayoiConePeriod = 0.1;
constexpr int32_t kYayoiCones = 9;
constexpr double kHoumeizanConePeriod = 0.08;
constexpr double kHoumeizanBoltPeriod = 0.02;
// With a tick every 0.02 s this gives 0.4 s of bolts, which is also the life of CHoumeizan's
// controller.
constexpr int32_t kHoumeizanBoltTicks = 20;
const D3DXVECTOR3 kPillarUp(0.0f, 1.0f, 0.0f);

// One look of the opening. Widths and offsets are factors of the effect's size, so at size 2 a
// bolt_offset of 0.25 puts the bolts 0.5 units from the centre.
struct pillar_opening_t {
  const char* pillar_texture;
  float pillar_half_width;  // times the size
  float repeats_per_size;   // texture repeats along the pillar: this / size
  uint32_t glow_colour;
  float glow_sizes[3];  // times the size
  float bolt_offset;    // times the size
  float bolt_width;     // times the size
  const char* bolt_texture;  // null: the bolt's own
  bool depth_test;
};

constexpr pillar_opening_t kYayoiBlue{"beam_00", 0.25f, 20.0f, 0xA06464C8, {1.0f, 1.2f, 1.44f}, 0.25f, 0.0875f, nullptr, false};
constexpr pillar_opening_t kYayoiOrange{"beam_02", 0.25f, 20.0f, 0xA0C86432, {1.0f, 1.2f, 1.44f}, 0.25f, 0.0875f, "thunder_04", false};
constexpr pillar_opening_t kHoumeizanOpening{"beam_00", 0.5f, 10.0f, 0xA06464C8, {1.0f, 1.4f, 1.96f}, 0.4f, 0.175f, nullptr, true};

void PlayPillarSounds(std::initializer_list<const char*> names, double delay) {
  for (const char* name : names) PlayEffectSound(name, 100, delay);
}

// The pillar, its ground glows and its four bolts, all `delay` late and living `lifetime`.
void SpawnPillarOpening(const pillar_opening_t& kind, const D3DXVECTOR3& p, float s, double lifetime, double delay) {
  // A size of 0 gives the texture no repeats rather than a division by zero.
  const float repeats = s != 0.0f ? kind.repeats_per_size / s : 0.0f;
  SBillboardDesc desc = WholeTextureDesc(p, 0.0f, kPillarHalfHeight, 0xA0FFFFFF, 0.0f);
  desc.pivotY = 1.0f;
  const float window[4] = {0.25f, 0.0f, 0.5f, repeats};
  for (int i = 0; i < 4; ++i) desc.uv[i] = window[i];
  auto made = std::make_unique<CPrimitive>(desc, kPillarLayer, false, kPillarUp, lifetime);
  made->faceCameraAroundAxis = true;
  if (CPrimitive* pillar = RegisterWithTexture(std::move(made), kind.pillar_texture)) {
    pillar->sizeTrack = {MotionLerp2, EaseFlashEnvelope, {kind.pillar_half_width * s, kPillarHalfHeight}, {}};
    // The second and fourth texture values move at the same rate, so the distance between them,
    // and with it the number of repeats, stays as set while the texture runs along the pillar.
    pillar->uvTrack = {MotionRate4, EaseLinear, {0.0f, -5.0f, 0.0f, -5.0f}, {}};
    pillar->depthTest = kind.depth_test;
    DelayParticle(*pillar, delay);
  }
  for (const float glowSize : kind.glow_sizes) {
    auto flat = std::make_unique<CPrimitive>(WholeTextureDesc(p, 0.0f, 0.0f, kind.glow_colour, 0.0f), kPillarLayer,
                                             false, kPillarUp, lifetime);
    CPrimitive* glow = RegisterWithTexture(std::move(flat), "ball_02");
    if (glow == nullptr) continue;
    SetSizeTrack(*glow, EaseFlashEnvelope, glowSize * s, glowSize * s);
    glow->depthTest = kind.depth_test;
    DelayParticle(*glow, delay);
  }
  const float q = kind.bolt_offset * s;
  const D3DXVECTOR3 rise(0.0f, kPillarHalfHeight, 0.0f);
  // One bolt on each side of the centre along x and z. Each is given its foot, its middle and its
  // top, all on one vertical line.
  for (const D3DXVECTOR3& foot : {p + D3DXVECTOR3(q, 0.0f, 0.0f), p - D3DXVECTOR3(q, 0.0f, 0.0f),
                                  p + D3DXVECTOR3(0.0f, 0.0f, q), p - D3DXVECTOR3(0.0f, 0.0f, q)}) {
    auto bolt = std::make_unique<CLightningVolt>(foot, foot + 0.5f * rise, foot + rise, kind.bolt_width * s, 0.0f, 0,
                                                 lifetime);
    bolt->taper = true;
    bolt->depthTest = kind.depth_test;
    if (delay != 0.0) bolt->elapsed = -delay;
    // With no texture named, the bolt keeps the one it was made with.
    if (kind.bolt_texture != nullptr) LoadEffectTexture(&bolt->texture, kind.bolt_texture);
    bolt.release();
  }
}

// A cone widening threefold while it sinks to a quarter of its height and turns a tenth of a
// half turn; skipped when its mesh cannot be built.
void SpawnPillarCone(const D3DXVECTOR3& p, float c, uint32_t colour, bool depthTest) {
  SEffectModelDesc desc;
  desc.position = p;
  desc.scale = D3DXVECTOR3(0.3f * c, 1.2f * c, 0.3f * c);
  desc.angle = kFullTurn * DrawBelowOne();
  desc.colourA = desc.colourB = colour;
  desc.window[2] = 2.0f;
  auto cone = std::make_unique<CEffectModel>(desc, kPillarLayer, 0.4);
  if (!cone->model.CreateCylinder(12, 1.5f, 1.0f)) return;
  LoadEffectTexture(&cone->texture, "effect09");
  // Clears the alpha of the first colour and keeps its RGB, so the cone fades from nothing to the
  // full colour between its two colours.
  cone->start.colourA &= 0x00FFFFFFu;
  cone->scaleTrack = {MotionLerp3, EaseLinear, {c, 0.3f * c, c}, {}};
  cone->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + 0.3141593f}, {}};
  cone->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.8f}};
  cone->cull = false;
  cone->depthTest = depthTest;
  cone.release();
}

// The turn of the vertical onto the viewing direction; none when they are (nearly) parallel.
D3DXMATRIX ViewTurn() {
  const D3DXVECTOR3& view = GetBillboardView().direction;
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &kPillarUp, &view);
  const float length = D3DXVec3Length(&axis);
  D3DXMATRIX turn;
  D3DXMatrixIdentity(&turn);
  // Written as a negated test so that a NaN length also gives the identity. Looking straight up or
  // down needs no turn, since a horizontal ring already faces the view.
  if (!(length >= 1e-6f)) return turn;
  // For a view of unit length the cross product is as long as the sine of the angle. Rounding can
  // push it just over 1, where asin would give NaN, hence the cap.
  float angle = std::asin(length < 1.0f ? length : 1.0f);
  // asin stops at a right angle, so a view pointing downwards needs the supplement. A view of (0,
  // -0.6, 0.8) has sine 0.8; asin gives 0.927 and the true angle is 2.214, whose cosine is -0.6.
  if (view.y < 0.0f) angle = D3DX_PI - angle;
  D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

}  // namespace

// `delay` reaches only the opening, the waiting glow and the sounds. The clock that drives Update
// is left alone, so a caller who wants rings and cones to wait as well must also set `elapsed` to
// -delay.
CYayoiSkill7::CYayoiSkill7(const D3DXVECTOR3& positionIn, float sizeIn, bool blueIn, double delay)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn),
      blue(blueIn) {
  SpawnPillarOpening(blue ? kYayoiBlue : kYayoiOrange, position, size, duration, delay);
  if (delay > 0.0) {
    const double life = delay + 1.0;
    auto flat = std::make_unique<CPrimitive>(
        WholeTextureDesc(position, size, size, blue ? 0xFF6464C8 : 0xFFC86432, 0.0f), kPillarLayer, false, kPillarUp,
        life);
    if (CPrimitive* glow = RegisterWithTexture(std::move(flat), "ball_02")) {
      // The envelope takes fractions of the lifetime. A delay of 1 gives a life of 2 and fractions
      // 0.5 and 0.75: the glow is full as the pillar opens, holds until 1.5 s and is gone at 2 s.
      SetEnvelope(*glow, static_cast<float>(delay / life), static_cast<float>((life - 0.5) / life));
      glow->depthTest = false;
    }
  }
  PlayPillarSounds({"ef909", "ef153", "ef933", "ef931", "ef930b", "ef803"}, delay);
}

bool CYayoiSkill7::Update(double dt) {
  // `elapsed` already includes dt here, so the test holds only in the step that crosses 0.01 s and
  // the rings come once.
  if (elapsed >= 0.01 && elapsed - dt < 0.01) SpawnRingTrio(position, 2.0f * size, blue ? 0x646464C8 : 0x64C86432, false);
  // A long step can cover several periods; the loop then spawns a cone for each, so the number of
  // cones does not depend on the frame rate.
  const uint64_t ticks = TickCount(elapsed, dt, kYayoiConePeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    SpawnPillarCone(position, size, blue ? 0x786464C8 : 0x78C86432, depth_test);
    // The ninth cone ends the effect at once, dropping ticks left over in the same step.
    if (++cone_count >= kYayoiCones) return false;
  }
  return true;
}

CHoumeizan::CHoumeizan(const D3DXVECTOR3& positionIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn) {
  SpawnPillarOpening(kHoumeizanOpening, position, size, duration, 0.0);
  for (const double delay : {0.0, 0.05}) {
    SpawnBillboardAfter("circle_11", position, 0.4, 30.0f, 0x646464C8, kPillarLayer, delay);
  }
  SpawnBillboard("circle_04", position, 0.4, 60.0f, 0x64FFFFFF, kPillarLayer);
  PlayPillarSounds({"ef077", "ef078b", "ef153", "ef933", "ef931", "ef930", "ef803"}, 0.0);
}

// Cones with their rings and bolts with their sparkles run on separate periods from one clock.
// Only the bolt ticks are counted, so the last of them stops the cones too. Cones and rings use
// 1.5 times the size, the bolts and sparkles the plain size.
bool CHoumeizan::Update(double dt) {
  const float s = 1.5f * size;
  const uint64_t coneTicks = TickCount(elapsed, dt, kHoumeizanConePeriod);
  for (uint64_t i = 0; i < coneTicks; ++i) {
    SpawnPillarCone(position, s, 0x786464C8, true);
    auto flat = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.411f * s, 0.411f * s, 0x646464C8, 0.0f),
                                             kPillarLayer, false, kPillarUp, 0.4);
    if (CPrimitive* ring = RegisterWithTexture(std::move(flat), "circle_19")) {
      // The ring grows from 0.411 to 1.37 times s, the same 0.3 to 1 ratio as the width of the
      // cone spawned with it, and over the same 0.4 s.
      SetSizeTrack(*ring, EaseLinear, 1.37f * s, 1.37f * s);
    }
  }
  const uint64_t boltTicks = TickCount(elapsed, dt, kHoumeizanBoltPeriod);
  if (boltTicks == 0) return true;
  // Worked out once for the step, as all of its bolts share the same view.
  const D3DXMATRIX turn = ViewTurn();
  for (uint64_t i = 0; i < boltTicks; ++i) {
    const float r = 40.0f + 20.0f * DrawAmount();
    const float b = kFullTurn * DrawAmount();
    const D3DXVECTOR3 flat(r * std::cos(b), 0.0f, r * std::sin(b));
    D3DXVECTOR3 w;
    // Turning the horizontal ring this way lays it across the viewing direction and keeps its
    // length, so the bolt is r units long on screen whatever the size of the effect.
    D3DXVec3TransformCoord(&w, &flat, &turn);
    // A thin and a thick bolt on the same line. The random part of the width is drawn for each, so
    // the second is only roughly three times as wide.
    for (const float widthFactor : {1.0f, 3.0f}) {
      const float width = (0.1f + 0.05f * DrawAmount()) * size * widthFactor;
      auto bolt = std::make_unique<CLightningVolt>(position, position + 0.5f * w, position + w, width, 0.0f, 0, 0.7);
      bolt->taper = true;
      bolt->depthTest = false;
      bolt.release();
    }
    const D3DXVECTOR3 ground(std::cos(b), 0.0f, std::sin(b));
    for (int j = 0; j < 6; ++j) {
      // The sparkles use the unturned angle and so stay level with the centre. With r at 50 and a
      // draw of 0.5 the target is 0.75 × 50 = 37.5 units out.
      const D3DXVECTOR3 target = position + (0.6f + 0.3f * DrawAmount()) * r * ground;
      const float half = (0.8f + 0.8f * DrawAmount()) * size * (j % 2 == 0 ? 0.5f : 1.0f);
      CBillboard* sparkle = SpawnBallSparkle(position, half, target, j < 2 ? 0xFF643296 : 0xFF6464C8, 0.7);
      if (sparkle != nullptr) sparkle->depthTest = false;
    }
    if (++tick_count >= kHoumeizanBoltTicks) return false;
  }
  return true;
}

}  // namespace efEffect
