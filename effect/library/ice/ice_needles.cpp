/*
 * Grows crystal needles in timed bursts and breaks each one up when it ends. CIceNeedle::Update
 * works out how many bursts the step owes and calls Burst for each; Burst hands every crystal a
 * callback that runs ShatterIceNeedle. The drawn pieces live on their own, while the undrawn
 * rectangles belong to the effect, are stepped by hand and are read back through GetScreenRects.
 * The launchers turn a request into one effect, or into eighteen plus the one that supplies the
 * column's rectangle.
 */
#include "effect/library/ice/ice_needles.h"

#include <cmath>
#include <limits>

#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/common/screen_rect.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kMostNeedles = 64;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Per needle of a burst: the multiple of the lean taken as the axis's x, and of h as its height.
constexpr float kNeedleLean[5] = {0.0f, -1.0f, 1.0f, -2.0f, 2.0f};
constexpr float kNeedleHeight[5] = {2.3f, 1.5f, 1.5f, 1.0f, 1.0f};
constexpr float kShardRise[4] = {2.0f, 2.0f, 1.0f, 1.0f};

// An unregistered, untextured quad whose size track makes a rectangle.
std::unique_ptr<CBillboard> RectBillboard(const D3DXVECTOR3& at, float halfWidth, float pivotY, double lifetime,
                                          EaseFn growth, float width, float height) {
  SBillboardDesc desc = WholeTextureDesc(at, halfWidth, 0.0f, kWhite, 0.0f);
  desc.pivotY = pivotY;
  auto rect = std::make_unique<CBillboard>(desc, kIceLayer, lifetime);
  rect->sizeTrack = {MotionLerp2, growth, {width, height}, {}};
  return rect;
}

}  // namespace

// Steep at first: t = 0.05 already gives sqrt(0.25) = 0.5. Over a 0.8 s needle life the rise is
// done after 0.16 s.
float EaseRiseFifth(double t) { return t < 0.2 ? static_cast<float>(std::sqrt(t / 0.2)) : 1.0f; }
float EaseRiseTwoFifths(double t) { return t < 0.4 ? static_cast<float>(std::sqrt(t / 0.4)) : 1.0f; }

// These rectangles are not registered, so `elapsed` has to be moved on here. One that ends leaves
// a null slot instead of being erased, which keeps the loop valid and is why both walks test for
// null.
void RunRectBillboards(rect_billboards_t& rects, double step) {
  for (auto& rect : rects) {
    if (rect == nullptr) continue;
    rect->elapsed += step;
    if (!rect->Update(step)) rect.reset();
  }
}

void AppendRectBillboards(const rect_billboards_t& rects, std::vector<platform::win::RECT>& out) {
  for (const auto& rect : rects) {
    if (rect == nullptr) continue;
    float r[4];
    rect->GetScreenRect(r);
    out.push_back(ToScreenRect(r));
  }
}

// NaN is answered first, and both limits are tested in double before the cast, because converting
// an out-of-range value to int32_t is undefined. -3.9 gives -3, and infinity gives 64.
int32_t NeedleCountOf(float value, int32_t nanCount) {
  if (std::isnan(value)) return nanCount;
  const double whole = std::trunc(static_cast<double>(value));
  if (whole > kMostNeedles) return kMostNeedles;
  if (whole < -kMostNeedles) return -kMostNeedles;
  return static_cast<int32_t>(whole);
}

// A count below 1 becomes 1, so Burst can divide by it. The lean has y = 3 whatever the aim, so it
// can be normalized even for aim 0, which gives straight up.
CIceNeedle::CIceNeedle(const D3DXVECTOR3& positionIn, int32_t count, bool listed, double startElapsed, float aimIn,
                       float scaleIn)
    : CEffect(kIceLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed, listed ? kRegisterInsert : kRegisterNone),
      position(positionIn),
      aim(aimIn),
      scale(scaleIn),
      burst_count(count > 1 ? count : 1) {
  const D3DXVECTOR3 lean(aim, 3.0f, 0.0f);
  D3DXVec3Normalize(&direction, &lean);
  HoldEffectTexture(held, "ice_00");
  HoldEffectTexture(held, "cross_00");
  HoldEffectTexture(held, "wind_00");
}

CIceNeedle::~CIceNeedle() { DestroyEffectResources(held); }

bool CIceNeedle::Update(double dt) {
  const double step = GatedStep(*this, dt);
  // Existing rectangles are stepped before Burst adds new ones: a new one gets its full age at
  // birth and would otherwise count this step twice.
  RunRectBillboards(needle_rects, step);
  if (bursts_spawned < burst_count) {
    // The difference of floors counts the interval boundaries passed: from 0.35 to 0.40 with an
    // interval of 0.18 it is 2 - 1 = 1 burst. The next line forces the first burst at once instead
    // of waiting for a boundary.
    double due = std::floor(elapsed / interval) - std::floor((elapsed - step) / interval);
    if (bursts_spawned == 0 && !(due >= 1.0)) due = 1.0;
    for (double made = 0.0; made < due && bursts_spawned < burst_count; made += 1.0) Burst();
  }
  if (elapsed >= needle_lifetime) PlayEffectSound("ef095", 100);
  // The last burst still needs a full needle life: three bursts last 2 * 0.18 + 0.8 = 1.16 s.
  return elapsed < (burst_count - 1) * interval + needle_lifetime;
}

void CIceNeedle::Burst() {
  const int32_t k = bursts_spawned;
  const int32_t n = burst_count;
  // Bursts grow along the row up to `scale`: with n = 4 the factors are 5/8, 6/8, 7/8 and 8/8. The
  // offset below multiplies k by this size, so the gaps widen too.
  const float sz = static_cast<float>(k + 1 + n) * scale / static_cast<float>(2 * n);
  const D3DXVECTOR3 p(position.x + 1.5f * aim * sz * static_cast<float>(k), position.y + 0.3f, position.z);
  const float h = 3.0f * sz;
  // Age counts from the moment the burst was due, so a late one starts partway through its growth:
  // k = 2 made at 0.40 s is 0.04 s old.
  const double age = elapsed - k * interval;

  D3DXVECTOR3 rectAt = p;
  if (aim != 0.0f) rectAt.x += 0.8f * aim * sz;
  auto rect = RectBillboard(rectAt, sz, 1.0f, needle_lifetime, EaseRiseFifth, (aim == 0.0f ? 1.5f : 2.1f) * sz,
                            1.15f * h);
  rect->elapsed = age;
  needle_rects.push_back(std::move(rect));

  D3DXMATRIX tilt;
  // Turns the whole fan 0.3 radians towards the aimed side. With aim 0 there is no turn and
  // direction.x is 0, so all five axes stand upright.
  D3DXMatrixRotationZ(&tilt, -0.3f * aim);
  for (int i = 0; i < 5; ++i) {
    const SEffectModelDesc desc = IceCrystalDesc(p, D3DXVECTOR3(sz, 0.0f, sz), 2.0f);
    const uint32_t shards = ShardCountOf(2.0f * sz);
    CEffectModel* needle =
        MakeIceCrystal(desc, needle_lifetime, DrawCrystalSlices(), 2, -240,
                       [shards](CEffectModel& model) { return ShatterIceNeedle(model, shards); });
    if (needle == nullptr) continue;
    // Drawn in its own statement because C++ leaves the order of argument evaluation open, and the
    // two draws must keep theirs.
    const float u = DrawAmount();
    SetIceWindowDrift(*needle, u, DrawBelowOne());
    const D3DXVECTOR3 leaning(kNeedleLean[i] * direction.x, direction.y, direction.z);
    D3DXVec3TransformNormal(&needle->axis, &leaning, &tilt);
    needle->upAligned = true;
    needle->scaleTrack = {MotionLerp3, EaseRiseFifth, {sz, kNeedleHeight[i] * h, sz}, {}};
    needle->elapsed = age;
  }

  SpawnIceGlow(p, 1.4f * sz, 0xA0643296, needle_lifetime);
  SpawnIceGlow(p, 1.4f * sz, 0xA06464C8, needle_lifetime);
  const float s = 2.8f * sz * (0.8f + 0.4f * DrawAmount());
  SpawnWindParticle(p, 0xB4FFFFFF, needle_lifetime, 0.4f * s, s, 2);
  SpawnWindParticle(p, 0xB4FFFFFF, needle_lifetime, 0.2f * s, 0.7f * s, 2);
  PlayEffectSound("ef051", 100);
  ++bursts_spawned;
}

void CIceNeedle::GetScreenRects(std::vector<platform::win::RECT>& rects) { AppendRectBillboards(needle_rects, rects); }

CIceSpecial::CIceSpecial(const D3DXVECTOR3& positionIn, float heightIn, float widthIn, double startElapsed)
    : CEffect(kIceLayer, kEffectBaseGroup, kEffectBaseGroup, startElapsed, kRegisterNone),
      position(positionIn),
      height(heightIn),
      width(widthIn) {}

CIceSpecial::~CIceSpecial() = default;

bool CIceSpecial::Update(double dt) {
  RunRectBillboards(column_rects, GatedStep(*this, dt));
  if (!column_made) {
    column_made = true;
    const D3DXVECTOR3 foot(position.x, position.y + 0.3f, position.z);
    column_rects.push_back(
        RectBillboard(foot, 1.5f * width, -1.0f, duration, EaseRiseTwoFifths, 3.0f * width, height / 2.0f));
  }
  return elapsed < duration;
}

void CIceSpecial::GetScreenRects(std::vector<platform::win::RECT>& rects) {
  AppendRectBillboards(column_rects, rects);
}

// The mesh is broken up even when shardCount is 0; only the streaks and shards, whose reach grows
// with the count, are left out.
bool ShatterIceNeedle(CEffectModel& needle, uint32_t shardCount) {
  ShatterIceMesh(needle);
  if (shardCount == 0) return false;
  const float n = static_cast<float>(shardCount);
  const D3DXVECTOR3 from = needle.position;
  for (int i = 0; i < 2; ++i) {
    const double life = 0.7 + 0.4 * DrawAmount();
    const float halfSize = 0.6f + 0.6f * DrawBelowOne();
    const uint32_t alphaByte = 80 + velkor::random_u32() % 100;
    const float reach = n * (0.7f + 0.6f * DrawAmount());
    const float pitch = kFullTurn * DrawAmount();
    const float yaw = kFullTurn * DrawAmount();
    const D3DXVECTOR3 to = from + reach * DirectionFromAngles(yaw, pitch) + D3DXVECTOR3(0.0f, reach, 0.0f);
    SpawnShatterStreak(from, halfSize, to, alphaByte, life);
  }
  for (int i = 0; i < 4; ++i) {
    const double life = 0.4 + 0.1 * RandomUnit();
    const float halfSize = n * (0.1f - 0.06f * DrawAmount());
    const float rotation = kFullTurn * DrawAmount();
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(from, halfSize, halfSize, 0xC86464C8, rotation),
                                             kIceLayer, life);
    CBillboard* shard = RegisterWithTexture(std::move(made), "ice_01");
    const float a = kFullTurn * DrawAmount();
    const float reach = n * (0.7f + 0.6f * DrawAmount());
    const double delay = 0.15 * RandomUnit();
    // Tested only after the angle, reach and delay are drawn, so a shard that was not made uses up
    // the same random numbers as one that was.
    if (shard == nullptr) continue;
    const D3DXVECTOR3 to = from + reach * D3DXVECTOR3(std::cos(a), kShardRise[i], std::sin(a));
    shard->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
    shard->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
    shard->elapsed = -delay;
    shard->depthTest = false;
  }
  return false;
}

// The sign only flips the aim: -3.7 becomes -3, so three bursts against the facing. -0.5 truncates
// to 0, which keeps the facing and ends up as one burst.
CIceNeedle* LaunchIceNeedle(const SEffectRequest& request) {
  const int32_t n = NeedleCountOf(request.param1.AsFloat(), 0);
  const float facing = request.direction.x;
  return new CIceNeedle(request.position, n < 0 ? -n : n, false, request.start, n < 0 ? -facing : facing,
                        request.scale);
}

CIceSpecial* LaunchIceSpecial(const SEffectRequest& request) {
  const float s = 1.5f * request.scale;
  const float w = 1.5f * s;
  const D3DXVECTOR3& at = request.position;
  for (int i = 0; i < 6; ++i) {
    const double delay = 0.04 * i;
    // Rows run from 20 * s above the position down to it: at request scale 1, s is 1.5 and the
    // heights are 30, 24, 18, 12, 6 and 0. The needles are created listed, so the pointers need
    // not be kept.
    const float y = at.y + static_cast<float>(5 - i) / 5.0f * 20.0f * s;
    new CIceNeedle(D3DXVECTOR3(at.x + w, y, at.z), 1, true, -delay, 1.0f, s);
    new CIceNeedle(D3DXVECTOR3(at.x - w, y, at.z), 1, true, -delay, -1.0f, s);
    new CIceNeedle(D3DXVECTOR3(at.x, y, at.z), 1, true, -delay, 0.0f, w);
  }
  return new CIceSpecial(at + D3DXVECTOR3(0.0f, 35.0f * s, 0.0f), 35.0f * s, w, request.start);
}

}  // namespace efEffect
