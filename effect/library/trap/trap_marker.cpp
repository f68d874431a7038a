/*
 * Draws the marker of a trapped cell as a steady stream of short-lived parts. CTrap holds the
 * position, size, colour and level; its Update passes them with the clock to EmitTrapMarker, which
 * spawns a part for each period boundary crossed and keeps no state of its own. Setters therefore
 * affect only parts spawned afterwards. TrapMarkerLook supplies the colour and the two style flags
 * by id. Unlike the trap circle, parts of one long step all start at age zero.
 */
#include "effect/library/trap/trap_marker.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/flat_quad.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/steered_emitter.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "effect/resources/held_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kMarkerShadowLayer = 2;
constexpr int kMarkerPlainLayer = 5;
constexpr int kMarkerWhiteLayer = 6;

// Indexed by id minus 469, so the order is fixed: inserting a row shifts every later id. Row 3 (id
// 472) is the one without RGB and so turns white; row 10 (id 479) is the one with domes.
constexpr trap_marker_look_t kLooks[] = {
    {0xB4F01414, false, false}, {0x6400FF00, false, false}, {0x64FFFF00, false, false}, {0x78000000, false, false},
    {0xF02828FF, true, false},  {0xF01E30FF, true, false},  {0xF02A1EFF, true, false},  {0xF03C14F0, true, false},
    {0xF01450F0, true, false},  {0x64FFFFFF, false, false}, {0x64FFFFFF, false, true},  {0xAA3CC8F0, true, false},
};
constexpr int32_t kFirstMarkerId = 469;

// The trap colour's RGB with alpha trunc(a × fraction).
uint32_t Tinted(uint32_t colour, uint32_t a, float fraction) {
  return WithAlpha(colour, static_cast<uint8_t>(static_cast<float>(a) * fraction));
}

CPrimitive* SpawnMarkerQuad(const D3DXVECTOR3& position, float half, uint32_t colour, float rotation, int layer,
                            double lifetime, const char* texture) {
  CPrimitive* quad = SpawnFlatQuad(position, half, colour, rotation, layer, lifetime, texture);
  if (quad != nullptr) SetEnvelope(*quad, 0.1f, 0.7f);
  return quad;
}

// Both domes have the same place and size and differ only in how fast their texture window moves,
// 1.0 against 1.4, so their patterns slide over each other.
void RaiseDomes(const D3DXVECTOR3& position, float s, uint32_t colour, int layer) {
  for (int i = 0; i < 2; ++i) {
    SEffectModelDesc desc;
    desc.position = position;
    desc.scale = D3DXVECTOR3(0.9f * s, 1.8f * s, 0.9f * s);
    desc.colourA = colour;
    desc.colourB = colour & 0x00FFFFFFu;  // the dome fades out along its rows
    desc.window[3] = 3.0f;
    auto dome = std::make_unique<CEffectModel>(desc, layer, 1.0);
    if (!dome->model.CreateSphere(16, 16, 0.0f, 1.8849558f)) continue;  // deleted, unlisted, at once
    LoadEffectTexture(&dome->texture, "effect06");
    const float speed = 1.0f + 0.4f * static_cast<float>(i);
    dome->windowTrack = {MotionRate4, EaseLinear, {0.1f, speed, 0.1f, speed}, {}};
    dome->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.7f}};
    dome->depthTest = false;
    dome.release();  // listed: the effect list owns it
  }
}

void SpawnMarkerSparkle(const D3DXVECTOR3& position, float s, uint32_t colour, int layer) {
  const float theta = DrawBelowOne() * kFullTurn;
  const float r = DrawAmount() * s;
  const D3DXVECTOR3 at = position + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
  // Half width of 0.2 to 0.4 times the size; the sparkle is twice as tall as wide.
  const float w = (DrawAmount() * 0.2f + 0.2f) * s;
  // The white marker uses "ball_03", the texture CTrap holds; coloured markers use "ball_02".
  CBillboard* sparkle = RegisterWithTexture(std::make_unique<CBillboard>(WholeTextureDesc(at, w, 2.0f * w, colour, 0.0f), layer, 1.4),
                                            layer == kMarkerWhiteLayer ? "ball_03" : "ball_02");
  if (sparkle == nullptr) return;
  const float rise = (DrawAmount() * 0.5f + 2.0f) * s;
  sparkle->positionTrack = {MotionLerp3, EaseLinear, {at.x, at.y + rise, at.z}, {}};
  SetEnvelope(*sparkle, 0.1f, 0.7f);
}

// The cross is a fixed grey on the plain layer, even for a white marker; of the trap's colour it
// uses only the alpha. It lives 1.1 to 1.76 s.
void SpawnTwinkleCross(const D3DXVECTOR3& position, float s, uint32_t a) {
  const double lifetime = (DrawAmount() * 0.3f + 0.5f) * 2.2f;
  const float h = (DrawAmount() * 0.3f + 0.3f) * s;
  const float rho = DrawAmount() * kFullTurn;
  const float theta = DrawBelowOne() * kFullTurn;
  const float r = DrawAmount() * s;
  const D3DXVECTOR3 at = position + D3DXVECTOR3(r * std::cos(theta), 0.0f, r * std::sin(theta));
  // Starts with alpha 0, so the cross stays unseen until its alpha track raises it.
  CBillboard* cross = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(at, h, h, 0x00505050, rho), kMarkerPlainLayer, lifetime), "cross_00");
  if (cross == nullptr) return;
  const float rise = (DrawAmount() * 0.5f + 2.0f) * s;
  cross->positionTrack = {MotionLerp3, EaseLinear, {at.x, at.y + rise, at.z}, {}};
  // The draw spans 4 pi and a full turn is taken off, so the cross turns up to one full turn
  // either way.
  cross->rotationTrack = {MotionLerp1, EaseLinear, {rho + DrawAmount() * 12.566371f - kFullTurn}, {}};
  const uint32_t x = velkor::random_u32();
  // The factor runs from 128 to 254, so the peak is about half of a up to just below it: a = 100
  // gives 50 to 99. The multiplication must come first, as the factor divided by 255 would be 0 in
  // integers.
  const uint32_t peak = a * (128 + x % 127) / 255;
  cross->alphaTrack = {MotionLerp1, EaseAbsSinFive, {static_cast<float>(peak) / 255.0f}, {}};
}

}  // namespace

// Not registered on construction, so the marker does nothing until its holder lists it. A colour
// such as 0x78000000 becomes 0x78FFFFFF: the RGB turns white and the alpha is kept.
CTrap::CTrap(const D3DXVECTOR3& positionIn, uint32_t colourIn, bool twinkleIn, bool pillarIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(positionIn),
      size(sizeIn),
      colour(colourIn),
      twinkle(twinkleIn),
      pillar(pillarIn) {
  HoldEffectTexture(resources, "ball_03");
  if ((colour & 0x00FFFFFFu) == 0) {
    layer = kMarkerWhiteLayer;
    colour |= 0x00FFFFFFu;
  }
}

// Gives back the texture held in the constructor.
CTrap::~CTrap() { DestroyEffectResources(resources); }

void CTrap::SetPosition(const D3DXVECTOR3& value) { position = value; }
void CTrap::SetScale(float value) { size = value; }
// The constructor's change from no RGB to white is not repeated here; the value is used as given.
void CTrap::SetColor(uint32_t argb) { colour = argb; }
void CTrap::SetAlive(int value) { level = value; }

bool CTrap::Update(double dt) {
  // At level 0 nothing is emitted, and the skipped periods are not caught up when the level rises
  // again.
  if (level != 0) EmitTrapMarker(position, level, layer, twinkle, pillar, elapsed, GatedStep(*this, dt), size, colour);
  return true;
}

// e must already include dt, since the boundaries counted lie between e - dt and e. The alpha a
// combines the colour with the level and scales every part except the dark disc.
void EmitTrapMarker(const D3DXVECTOR3& position, int level, int layer, bool twinkle, bool pillar, double e, double dt,
                    float s, uint32_t colour) {
  const uint32_t a = IntensityAlpha(colour, level);
  for (uint64_t k = TickCount(e, dt, 0.2); k > 0; --k) {
    // A white marker gets a disc of half the usual alpha, 0x3C instead of 0x78.
    SpawnMarkerQuad(position, 1.2f * s, layer == kMarkerWhiteLayer ? 0x3C000000 : 0x78000000, 0.0f, kMarkerShadowLayer, 0.5,
                    "circle_02");
  }
  // This count also sets the number of sparkles below, one for each ring.
  const uint64_t rings = TickCount(e, dt, 0.1);
  const auto turn = static_cast<float>(e);
  for (uint64_t k = rings; k > 0; --k) {
    CPrimitive* ring =
        SpawnMarkerQuad(position, 0.9f * s, Tinted(colour, a, pillar ? 0.3f : 0.6f), turn, layer, 0.5, "s_ring0");
    if (ring != nullptr) ring->rotationTrack = {MotionLerp1, EaseLinear, {turn + 0.2f}, {}};
  }
  if (pillar) {
    // On the first update the clock equals the step, so one extra pair of domes rises at once
    // instead of after 0.5 s. The test for e > 0 keeps a zero step at time zero from counting as
    // that first update.
    const bool firstFrame = e > 0.0 && e == dt;
    const uint64_t domes = TickCount(e, dt, 0.5) + (firstFrame ? 1 : 0);
    for (uint64_t k = domes; k > 0; --k) RaiseDomes(position, s, Tinted(colour, a, 0.6f), layer);
  } else {
    for (uint64_t k = TickCount(e, dt, 0.6); k > 0; --k) {
      CPrimitive* grow = SpawnMarkerQuad(position, 0.0f, Tinted(colour, a, 0.7f), 0.0f, layer, 1.6, "circle_04");
      if (grow != nullptr) SetSizeTrack(*grow, EaseSqrt, 1.4f * s, 1.4f * s);
    }
    for (uint64_t k = rings; k > 0; --k) SpawnMarkerSparkle(position, s, Tinted(colour, a, 0.6f), layer);
  }
  if (twinkle) {
    for (uint64_t k = TickCount(e, dt, 0.25); k > 0; --k) SpawnTwinkleCross(position, s, a);
  }
}

const trap_marker_look_t* TrapMarkerLook(int32_t id) {
  // Widened to 64 bits before subtracting, so an extreme negative id cannot overflow and simply
  // fails the range check. The pointer returned refers to the static table and must not be
  // deleted.
  const int64_t row = static_cast<int64_t>(id) - kFirstMarkerId;
  if (row < 0 || row >= static_cast<int64_t>(std::size(kLooks))) return nullptr;
  return &kLooks[row];
}

}  // namespace efEffect
