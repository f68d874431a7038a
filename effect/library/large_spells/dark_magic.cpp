/*
 * Plays a dark spell in two phases, a gathering and a burst, and a separate one-shot ring burst.
 * The CDarkMagic constructor spawns the whole gathering at once with staggered start delays; its
 * Update then just waits for the clock to cross gatherTime, fires Burst and ends. The black holes
 * and flashes made there run on their own clocks and outlast the controller. PlayDarkRingBurst has
 * no controller, as its pieces are scheduled up front.
 */
#include "effect/library/large_spells/dark_magic.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/ice/black_hole.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/large_spells/fortune.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/ring_trios.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"

namespace efEffect {
namespace {

constexpr uint32_t kDarkViolet = 0xC8643296;
constexpr uint32_t kDarkPale = 0xF0F0F0F0;

// Returned by DarkGlowLook and also filled in by hand in SpawnDarkRingGlow; `texture` points at a
// string literal, so nothing has to be freed.
struct dark_glow_look_t {
  int layer;
  uint32_t colour;
  const char* texture;
};

// Even pieces violet on layer 5, odd ones pale on layer 6.
dark_glow_look_t DarkGlowLook(int index, uint32_t violet) {
  if (index % 2 == 0) return {5, violet, "ball_05"};
  return {6, kDarkPale, "ball_03"};
}

// Draws over the scene with the depth test off. Null means the glow could not be registered, and
// callers must check before setting tracks.
CBillboard* SpawnDarkGlow(const dark_glow_look_t& look, const D3DXVECTOR3& at, float half, double lifetime) {
  CBillboard* glow = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, look.colour, 0.0f), look.layer, lifetime),
      look.texture);
  if (glow != nullptr) glow->depthTest = false;
  return glow;
}

// The glow drifts outward from half of r to 0.9 of r, where r is at most 0.8 s: with s = 1 and a
// full draw it goes from 0.4 to 0.72. Its size g, 0.15 to 1.2, does not scale with s.
void SpawnDarkRingGlow(const D3DXVECTOR3& p, float s) {
  const D3DXVECTOR3 d = UnitVectorOfAngles(DrawBelowOne() * kFullTurn, DrawBelowOne() * kFullTurn);
  const float r = std::sqrt(DrawAmount()) * s * 0.8f;
  const float g = DrawAmount() * 1.05f + 0.15f;
  CBillboard* glow = SpawnDarkGlow({5, kDarkViolet, "ball_02"}, p + 0.5f * r * d, 0.5f * g, 0.4);
  if (glow == nullptr) return;
  const D3DXVECTOR3 to = p + 0.9f * r * d;
  glow->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  SetSizeTrack(*glow, EaseSqrt, g, g);
  SetEnvelope(*glow, 0.1f, 0.7f);
  // A random delay of up to 0.2 s keeps the 32 glows from appearing in one frame.
  glow->elapsed = RandomReal53(-0.2, 0.0);
}

}  // namespace

// Expects a unit vector, since the length of the axis is taken as the sine of the angle. For v =
// (0.6, 0.8, 0) the axis is (0, 0, -0.6) and the angle 36.9 degrees, which carries (0, 1, 0) onto
// v.
D3DXMATRIX DarkDiscTurn(const D3DXVECTOR3& v) {
  D3DXVECTOR3 axis(v.z, 0.0f, -v.x);
  const float length = D3DXVec3Length(&axis);
  float angle = 0.0f;
  // A vertical v leaves no axis to normalise, so a fixed one stands in. The angle stays 0 for
  // straight up and becomes pi below for straight down.
  if (length < 0.000001f) {
    axis = D3DXVECTOR3(-1.0f, 0.0f, 0.0f);
  } else {
    // Rounding can push the length just past 1, where asin would return NaN and spoil the matrix.
    angle = std::asin(length < 1.0f ? length : 1.0f);
  }
  // asin cannot exceed a quarter turn, so a v below the horizon needs the mirrored angle: 36.9
  // degrees becomes 143.1 for v.y = -0.8.
  if (v.y < 0.0f) angle = D3DX_PI - angle;
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &axis, angle);
  return turn;
}

CDarkMagic::CDarkMagic(const D3DXVECTOR3& centreIn, bool heavyIn, int holeCountIn, bool grandIn,
                       double gatherTimeIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      gatherTime(gatherTimeIn),
      centre(centreIn),
      size(sizeIn),
      heavy(heavyIn),
      holeCount(holeCountIn),
      grand(grandIn) {
  // Runs in the body because it reads fields set by the initialiser list above.
  Gather();
}

void CDarkMagic::Gather() {
  const double t = gatherTime;
  const float s = size;
  for (int k = 0; k < 4; ++k) {
    const float grow = (k % 2 == 0 ? 0.4f : 0.5f) * s;
    CBillboard* core = SpawnDarkGlow(DarkGlowLook(k, 0xB4643296), centre, 0.0f, t);
    if (core == nullptr) continue;
    SetSizeTrack(*core, EaseSqrt, grow, grow);
    SetEnvelope(*core, 0.1f, 0.9f);
    // The cores wait 0.3 t and then live for t, so they last until 1.3 t and still glow behind the
    // burst at t.
    core->elapsed = -0.3 * t;
  }
  for (int j = 0; j < 60; ++j) {
    // Starts are spread over the first 0.7 t and each mote lives 0.3 t: the last begins at about
    // 0.69 t and arrives at 0.99 t, just before the burst.
    const double delay = 0.7 * t / 60.0 * j;
    const float w = (0.1f - DrawAmount() * 0.05f) * s;
    const float e = DrawBelowOne() * kFullTurn;
    const float b = DrawBelowOne() * kFullTurn;
    const D3DXVECTOR3 d = UnitVectorOfAngles(e, b);
    const float k = DrawAmount() * 0.5f + 0.5f;
    CBillboard* mote = SpawnDarkGlow(DarkGlowLook(j, kDarkViolet), centre + d * s * k, w, 0.3 * t);
    if (mote == nullptr) continue;
    mote->positionTrack = {MotionLerp3, EaseLinear, {centre.x, centre.y, centre.z}, {}};
    SetEnvelope(*mote, 0.2f, 0.9f);
    mote->elapsed = -delay;
  }
  PlayEffectSound("ef075", 90);
  PlayEffectSound("ef109", 100);
  if (grand) PlayEffectSound("ef104", 100);
}

bool CDarkMagic::Update(double dt) {
  // True in the one frame that steps over gatherTime: with 1.0, an elapsed of 1.01 and a dt of
  // 0.016 the previous clock was 0.994.
  if (elapsed >= gatherTime && elapsed - dt < gatherTime) {
    Burst();
    return false;
  }
  return true;
}

void CDarkMagic::Burst() {
  const float s = size;
  SpawnRingFlare(centre, 0xA0643296, 1.5f * s, 0.7f);
  const D3DXMATRIX turn = DarkDiscTurn(GetBillboardView().direction);
  // Scatters the small holes evenly by area over a disc of radius s, laid out flat and then turned
  // so that its normal is the view direction. They open 0.05 s apart, the last of 20 at 0.95 s; a
  // count of 0 leaves just the central hole.
  for (int g = 0; g < holeCount; ++g) {
    const double delay = 0.05 * g;
    const float k = (DrawAmount() * 0.1f + 0.3f) * s;
    const float a = DrawBelowOne() * kFullTurn;
    const float q = std::sqrt(DrawAmount()) * s;
    const D3DXVECTOR3 flat(std::cos(a), 0.0f, std::sin(a));
    D3DXVECTOR3 across;
    D3DXVec3TransformNormal(&across, &flat, &turn);
    std::make_unique<CBlackHole>(centre + q * across, k, 1.0, -delay).release();
  }
  if (grand) SpawnBillboard("circle_04", centre, 0.4, 3.0f * s, 0xA0F0F0F0, 6);
  std::make_unique<CBlackHole>(centre, s, 2.0, 0.0).release();
  for (const char* name : {"ef098", "ef153", "ef073"}) PlayEffectSound(name, 100);
  if (heavy) {
    for (const char* name : {"ef931", "ef077b"}) PlayEffectSound(name, 100);
  }
  if (grand) {
    for (const char* name : {"ef044", "ef082", "ef147"}) PlayEffectSound(name, 100);
  }
}

void PlayDarkRingBurst(const D3DXVECTOR3& p, float s) {
  SpawnHitSparkBurst(p, kDarkViolet, 0.1f, 0.7f * s, 1.0, 0.1);
  // Six pairs start 0.05 s apart and live 0.4 s, so successive rings overlap and the last pair
  // ends at 0.65 s.
  for (int i = 0; i < 6; ++i) {
    SpawnBillboardAfter("circle_11", p, 0.4, 1.54f * s, 0x50644BC8, 5, 0.05 * i);
    SpawnBillboardAfter("circle_02", p, 0.4, 1.54f * s, 0x80808080, 6, 0.05 * i);
  }
  for (int j = 0; j < 4; ++j) SpawnBillboardAfter("circle_04", p, 0.4, 1.82f * s, 0x50FFFFFF, 5, 0.08 * j);
  for (int m = 0; m < 3; ++m) SpawnBillboardAfter("circle_30", p, 0.3, 1.6f * s, 0x64C86496, 5, 0.05 * m);
  for (int i = 0; i < 32; ++i) SpawnDarkRingGlow(p, s);
}

namespace {

// Template arguments give each variant its own plain function with the signature the arm table
// takes. The gathering lasts 1 s and the size is 2.5 times the request's scale.
template <bool Heavy, int Holes, bool Grand>
CEffect* DarkMagicArm(const SEffectRequest& request) {
  std::make_unique<CDarkMagic>(request.position, Heavy, Holes, Grand, 1.0, 2.5f * request.scale).release();
  return nullptr;
}

CEffect* DarkRingBurstArm(const SEffectRequest& request) {
  PlayDarkRingBurst(request.position, request.scale);
  return nullptr;
}

constexpr library_arm_t kDarkMagicArms[] = {
    {345, DarkMagicArm<false, 0, false>}, {346, DarkMagicArm<true, 16, false>}, {347, DarkMagicArm<true, 20, true>},
    {459, DarkMagicArm<true, 16, false>}, {676, DarkRingBurstArm},
};

}  // namespace

bool RegisterDarkMagicArms(CEffectArmTable& arms) { return RegisterArmList(arms, kDarkMagicArms); }

}  // namespace efEffect
