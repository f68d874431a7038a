/*
 * Draws two kinds of tornado from flat swirls whose motion is fixed as tracks when they are
 * spawned, after which the controllers no longer touch them. CTornado turns elapsed time into
 * ticks and spawns a set number per tick, so its column grows at a pace set by time and not by
 * frame rate. CMoveTornado spawns its whole column in the constructor, then runs only a carrier
 * billboard that covers the same distance along x as the swirls, decides how long the controller
 * lives and supplies its screen rectangle.
 */
#include "effect/library/wind/tornadoes.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/billboard_track.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/carrier_rect.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/gated_step.h"
#include "effect/resources/held_texture.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"

namespace efEffect {
namespace {

constexpr float kSwirlHalfTurn = 3.1415927f;
constexpr int kSwirlLayer = 2;
constexpr uint32_t kSwirlColour = 0xA0FFFFFF;
constexpr int kMovingColumnSwirls = 120;

// Rotation 2 pi u, then a mirror bit for u and one for v: an axis is flipped when its bit is 0.
SBillboardDesc SwirlDesc(const D3DXVECTOR3& center, float halfSize, uint32_t colour) {
  const float rotation = kFullTurn * DrawAmount();
  const float bu = static_cast<float>(velkor::random_u32() & 1u);
  const float bv = static_cast<float>(velkor::random_u32() & 1u);
  SBillboardDesc desc;
  const float size[2] = {halfSize, halfSize};
  // With bu = 1 the u range runs 0 to 1; with bu = 0 it runs 1 to 0, which mirrors the texture.
  // Together with the random rotation this keeps stacked swirls from looking alike.
  const float uv[4] = {1.0f - bu, 1.0f - bv, bu, bv};
  SetBillboardDesc(&desc, center, size, colour, rotation, uv);
  return desc;
}

// The tracks both swirls share: the size eased by its square, the alpha rising over the first
// fifth and falling over the last.
void SetSwirlTracks(CBillboard& swirl, float endHalfSize, float turnsPerSecond, double lifetime) {
  swirl.sizeTrack = {MotionLerp2, EaseSquare, {endHalfSize, endHalfSize}, {}};
  // The end angle is measured from the rotation already in desc, so desc must be filled in first.
  // One turn per second over 2 s ends 4 pi past the start.
  swirl.rotationTrack = {MotionLerp1, EaseLinear,
                         {swirl.desc.rotation + turnsPerSecond * kFullTurn * static_cast<float>(lifetime)}, {}};
  swirl.alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.8f}};
}

// trunc(value) as a count: NaN and negatives give 0.
int32_t SwirlCountOf(float value) {
  // The test is written as a negated comparison so that NaN, for which every comparison is false,
  // also takes this branch.
  if (!(value > 0.0f)) return 0;
  // 2147483520 is the largest float below 2^31. Casting a float outside the int32_t range is
  // undefined, so values from there up are clamped instead.
  return value >= 2147483520.0f ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

bool SpawnTornadoSwirl(const D3DXVECTOR3& center, uint32_t colour, float startHalfSize, float endHalfSize,
                       float orbitRadius, float phase, int layer, double lifetime) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  auto made = std::make_unique<CPrimitive>(SwirlDesc(center, startHalfSize, colour), layer, false, up, lifetime);
  CPrimitive* swirl = RegisterWithTexture(std::move(made), "wind_00");
  if (swirl == nullptr) return false;
  // Half a turn per second: a lifetime of 2 s sweeps 2 pi, one whole orbit.
  const float sweep = phase + kSwirlHalfTurn * static_cast<float>(lifetime);
  swirl->positionTrack = {OrbitTrack, EaseLinear, {phase, 0.0f, orbitRadius}, {sweep, 0.0f, orbitRadius}};
  SetSwirlTracks(*swirl, endHalfSize, 1.0f, lifetime);
  return true;
}

bool SpawnDriftingSwirl(const D3DXVECTOR3& center, float startHalfSize, float endHalfSize, float orbitRadius,
                        float phase, float drift, double lifetime) {
  D3DXVECTOR3 tilted(0.0f, 1.0f, -0.2f);
  // The tilted vector is slightly longer than 1, so it is brought to unit length before it serves
  // as the quad's direction.
  D3DXVec3Normalize(&tilted, &tilted);
  auto made = std::make_unique<CPrimitive>(SwirlDesc(center, startHalfSize, kSwirlColour), kSwirlLayer, true,
                                           tilted, lifetime);
  CPrimitive* swirl = RegisterWithTexture(std::move(made), "wind_00");
  if (swirl == nullptr) return false;
  const float sweep = phase + kFullTurn * static_cast<float>(lifetime);
  // The drift runs from 0 to its full value over this swirl's own lifetime, so of two swirls with
  // the same drift the shorter-lived one moves faster.
  swirl->positionTrack = {TrackSwirlDrift, EaseLinear, {phase, 0.0f, orbitRadius}, {sweep, drift, orbitRadius}};
  SetSwirlTracks(*swirl, endHalfSize, 2.0f, lifetime);
  swirl->depthTest = false;
  return true;
}

CBillboard* SpawnWindRing(const D3DXVECTOR3& position, float startHalfSize, float endHalfSize, uint32_t colour,
                          int layer, double lifetime) {
  const float rotation = kFullTurn * DrawAmount();
  auto made = std::make_unique<CBillboard>(WholeTextureDesc(position, startHalfSize, startHalfSize, colour, rotation),
                                           layer, lifetime);
  CBillboard* ring = RegisterWithTexture(std::move(made), "wind_03");
  if (ring == nullptr) return nullptr;
  // A growing ring does most of its growing early and a shrinking one most of its shrinking late.
  // Equal sizes take the EaseSquare branch, where there is no change to ease.
  SetSizeTrack(*ring, endHalfSize > startHalfSize ? EaseSqrt : EaseSquare, endHalfSize, endHalfSize);
  ring->rotationTrack = {MotionLerp1, EaseLinear, {rotation + kFullTurn * static_cast<float>(lifetime)}, {}};
  SetEnvelope(*ring, 0.3f, 0.7f);
  ring->depthTest = false;
  return ring;
}

// The life divides elapsed, so it must not be zero. With an azimuth of 0, a radius of 2 and a
// drift of 3, x lands 5 beyond the start and z stays on it; y is held at the start throughout.
bool TrackSwirlDrift(float* out, const float* start, double elapsed, double life, EaseFn parameter,
                     const float* stateA, const float* stateB) {
  const float e = parameter(elapsed / life);
  const float azimuth = stateA[0] + (stateB[0] - stateA[0]) * e;
  const float drift = stateA[1] + (stateB[1] - stateA[1]) * e;
  const float radius = stateA[2] + (stateB[2] - stateA[2]) * e;
  out[0] = start[0] + radius * std::cos(azimuth) + drift;
  out[1] = start[1];
  out[2] = start[2] + radius * std::sin(azimuth);
  return true;
}

// Six swirls per unit of height: a height of 5 gives 30. A zero, negative or NaN height gives
// none, and then the rings alone play. The textures held here are released in the destructor, and
// center is half way up, where the rings close in.
CTornado::CTornado(const D3DXVECTOR3& position, float radiusIn, float heightIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      base(position),
      center(position.x, position.y + heightIn / 2.0f, position.z),
      radius(radiusIn),
      height(heightIn),
      swirl_count(SwirlCountOf(6.0f * heightIn)) {
  HoldEffectTexture(held, "wind_00");
  HoldEffectTexture(held, "wind_03");
  PlayEffectSound("ef077", 100);
  PlayEffectSound("ef121", 100);
}

CTornado::~CTornado() { DestroyEffectResources(held); }

bool CTornado::Update(double dt) {
  if (spawned < swirl_count) {
    // At the default speed of 1.5 a tick is about 0.0133 s, so a column of 30 swirls takes six
    // ticks, about 0.08 s.
    const uint64_t ticks = TickCount(elapsed, dt, 0.02 / speed);
    // The product saturates instead of wrapping round, which could turn a huge tick count into a
    // small one. The loop still stops at swirl_count.
    const uint64_t due = ticks > UINT64_MAX / 5 ? UINT64_MAX : 5 * ticks;
    for (uint64_t i = 0; i < due && spawned < swirl_count; ++i) SpawnSwirl();
  }
  const uint64_t rings = TickCount(elapsed, dt, 0.2 / speed);
  for (uint64_t i = 0; i < rings; ++i) {
    const double lifetime = (1.6 + 0.4 * DrawAmount()) / speed;
    SpawnWindRing(center, 3.0f * radius, 0.0f, 0x64FFFFFF, kSwirlLayer, lifetime);
  }
  // Both conditions are needed: a short column is whole long before 1 / speed s, about 0.67 s by
  // default, and the rings go on until then, while a very tall one may need longer.
  return !(spawned == swirl_count && elapsed > 1.0 / speed);
}

void CTornado::SpawnSwirl() {
  const float f = static_cast<float>(spawned) / static_cast<float>(swirl_count);
  // w is 0 at the foot, 1 at mid height and falls back towards 0 at the top. With a radius of 2
  // and a draw of 0.5 the half size is 2 at the foot and 1 in the middle, while the orbit radius
  // goes from 0 to 0.4. The phase winds twice round the axis over the full height.
  const float w = std::sin(kSwirlHalfTurn * f);
  const float halfSize = radius * (0.9f + 0.2f * DrawAmount()) * (2.0f - w) / 2.0f;
  const double lifetime = (2.0 + 0.4 * DrawAmount()) / speed;
  const D3DXVECTOR3 at(base.x, base.y + height * f, base.z);
  SpawnTornadoSwirl(at, kSwirlColour, halfSize, halfSize, radius * w / 5.0f, 2.0f * kFullTurn * f, kSwirlLayer,
                    lifetime);
  // A swirl that was not taken is counted too; otherwise Update would keep trying and the effect
  // could not end while spawns were refused.
  ++spawned;
}

CMoveTornado::CMoveTornado(const D3DXVECTOR3& position, float drift, float halfSize, double speed, double startTime)
    : CEffect(5, kEffectBaseGroup, kEffectBaseGroup, startTime, kRegisterInsert), half_size(halfSize) {
  // The speed is a divisor, so it must not be zero. A speed of 5 gives a duration of 3 s.
  const double duration = 15.0 / speed;
  const D3DXVECTOR3 from(position.x, position.y, position.z - 1.0f);
  const D3DXVECTOR3 to = from + D3DXVECTOR3(15.0f * drift, 0.0f, 0.0f);
  const float w = 1.2f * halfSize;
  const float h = 2.4f * halfSize;
  // color already holds its in-class default here, because member initialisers run before the
  // constructor body. Assigning to it after construction does not reach this desc.
  SBillboardDesc desc = WholeTextureDesc(from, w, h, color, 0.0f);
  desc.pivotY = 0.5f;
  // The carrier is owned by this object and not registered, so nothing but Update below moves it
  // on.
  carrier = std::make_unique<CBillboard>(desc, 5, duration);
  carrier->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  carrier->sizeTrack = {MotionLerp2, EaseSquare, {0.5f * w, h}, {}};
  for (int i = 0; i < kMovingColumnSwirls; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(kMovingColumnSwirls);
    const float e = EaseSineArc(f);
    const float size = (0.9f + 0.2f * DrawAmount()) * w * (2.0f - e) / 2.0f;
    // Lifetimes scatter from 0.9 up to 1.1 of the duration, 2.7 to 3.3 s for a duration of 3, so
    // the column frays away instead of vanishing in one frame.
    const double lifetime = (0.9 + 0.2 * DrawBelowOne()) * duration;
    const D3DXVECTOR3 at(position.x, position.y + f * h, position.z - 1.0f);
    SpawnDriftingSwirl(at, size, size / 2.0f, (w / 5.0f) * e, 2.0f * kFullTurn * f, 15.0f * drift, lifetime);
  }
  for (const char* sound : {"ef940", "ef077b", "ef048", "ef064"}) PlayEffectSound(sound, 100);
}

bool CMoveTornado::Update(double dt) {
  if (carrier == nullptr) return false;
  const double step = GatedStep(*this, dt);
  // The carrier's clock is advanced by hand before its own Update runs, with the same step for
  // both, so its tracks see the new time.
  carrier->elapsed += step;
  return carrier->Update(step);
}

void CMoveTornado::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  if (carrier != nullptr) AppendCarrierRect(*carrier, 0.2f, rects);
}

}  // namespace efEffect
