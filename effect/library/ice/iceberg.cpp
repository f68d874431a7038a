/*
 * Plays the iceberg spell as a fixed timeline. CIceberg::Update compares the current time and the
 * step with set marks, running some stages once and others at a steady rate while their window is
 * open. The stages spawn billboards, waves and sounds that then live on their own, so the
 * controller itself owns only the field map and its hold on the effect camera, both given up in
 * the destructor. The position, size, width and height set at construction place and scale what
 * every stage spawns.
 */
#include "effect/library/ice/iceberg.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "effect/billboard/bb_after.h"
#include "effect/billboard/billboard.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/common/axis_angle_between.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/ice/black_hole.h"
#include "effect/library/spawners/concentration.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/large_spells/effect_camera_user.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/period_count.h"
#include "effect/library/common/random_direction.h"
#include "effect/model/effect_model.h"
#include "effect/motion.h"
#include "effect/resources/billboard_view.h"
#include "model/field/field_map.h"
#include "model/instance/model.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kIcebergModelKind = 26;
constexpr int kIcebergLayer = 5;
constexpr uint32_t kIcebergBlue = 0x6464C8;
constexpr uint32_t kIcebergDeepBlue = 0x643296;
constexpr uint32_t kIcebergRing = 0xFF6464C8;
// Times in seconds on the controller's clock. Between hiding the model and ending, the controller
// lives on for 0.6 s and keeps hold of the camera.
constexpr double kIcebergGrowthEnd = 1.27;
constexpr double kIcebergHiddenFrom = 6.2;
constexpr double kIcebergEndsAt = 6.8;

// Puts a random alpha of 160 to 239 over the colour. It fits in one byte, and `rgb` must have its
// top byte clear or the two alphas would be mixed by the OR.
uint32_t IcebergGlitter(uint32_t rgb) { return ((160u + velkor::random_u32() % 80u) << 24) | rgb; }

double IcebergGlitterLife() { return 1.0 + 0.19999999999999996 * RandomUnit(); }

CBillboard* IcebergQuad(std::unique_ptr<CBillboard> quad, const char* texture) {
  return RegisterWithTexture(std::move(quad), texture);
}

void PlayIcebergSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

// Half of the four-pointed flare: a "cross_01" stretching from `from` to `to` by EaseSqrt.
void IcebergFlareArm(const D3DXVECTOR3& at, float fromX, float fromY, float toX, float toY) {
  // The rotation is a quarter of pi, so the arm lies on a diagonal. RegisterWithTexture can return
  // null, hence the test before the tracks are set.
  CBillboard* arm =
      IcebergQuad(std::make_unique<CBillboard>(WholeTextureDesc(at, fromX, fromY, kIcebergRing, 0.785398185f), kIcebergLayer, 1.0),
              "cross_01");
  if (arm == nullptr) return;
  arm->depthTest = false;
  arm->sizeTrack = {MotionLerp2, EaseSqrt, {toX, toY}, {}};
  arm->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.8f}};
}

// The rotation turning the up axis towards the viewer: the negated view direction, or -z when
// the camera gives none.
D3DXMATRIX IcebergTurnToViewer() {
  D3DXVECTOR3 towards = -GetBillboardView().direction;
  // A view direction of almost no length has no usable heading, so a fixed one replaces it before
  // the rotation is built.
  if (D3DXVec3Length(&towards) < 1e-6f) towards = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
  return TurnUpOnto(towards);
}

// A random offset of the upper hemisphere at `distance`, turned by `turn`.
D3DXVECTOR3 IcebergBurstOffset(const D3DXMATRIX& turn, float distance) {
  // The lower half is folded up before the turn, not after it: the fold works about the up axis,
  // and the turn then carries that axis, with the whole hemisphere, round to the viewer.
  D3DXVECTOR3 offset = DrawPitchFirstDirectionBelowOne() * distance;
  offset.y = std::fabs(offset.y);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &offset, &turn);
  return turned;
}

// The constructor registers the iceberg, so release() leaves it to the effect list, and null is
// returned instead of a pointer. At request scale 1 the size is 0.35, the width 49 and the height
// 15.
CEffect* IcebergArm(const SEffectRequest& request) {
  const float k = request.scale;
  std::make_unique<CIceberg>(request.position, D3DXVECTOR3(0.7f * k, 0.25f * k, 0.7f * k), 0.35f * k).release();
  return nullptr;
}

constexpr library_arm_t kIcebergArms[] = {{425, IcebergArm}};

}  // namespace

// The camera is taken whether or not the model loaded, matching the destructor, which gives it
// back in either case.
CIceberg::CIceberg(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& modelScale, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      size(sizeIn),
      width(70.0f * modelScale.x),
      height(60.0f * modelScale.y) {
  LoadEffectFieldMap(&stage, "ice04", kIcebergModelKind, false);
  if (stage.alphaFirst != 1.0f || stage.alphaSecond != 1.0f) stage.SetAlpha(1.0f);
  TakeEffectCamera();
  if (stage.map != nullptr && stage.map->model != nullptr) {
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, modelScale.x, modelScale.y, modelScale.z);
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    // D3DX matrices apply from left to right, so the model is scaled about its own origin and then
    // moved. The other order would scale the position as well.
    stage.map->model->SetTransform(scaling * translation);
    stage.map->model->SetAnimation(0, 0.0);
  }
  PlayEffectSound("ef077b", 100);
}

CIceberg::~CIceberg() {
  GiveBackEffectCamera();
  stage.Release();
}

bool CIceberg::Update(double dt) {
  const double t = elapsed;
  // This test comes before all stages, so the code below can use the model without checking it
  // again.
  if (t >= kIcebergEndsAt || stage.map == nullptr || stage.map->model == nullptr) return false;
  // The time before this step. Windows test `t` against their start and `prev` against their end,
  // so a frame that straddles the end still gets its share of spawns. No flags record which stages
  // have run.
  const double prev = t - dt;
  if (CrossesMark(t, dt, 0.5)) Impact();
  if (t >= 0.0 && prev < kIcebergGrowthEnd) Grow(t, dt);
  if (CrossesMark(t, dt, 2.0)) GatherAtTop();
  if (CrossesMark(t, dt, 2.7)) {
    SpawnBillboardQuickGrow("circle_11", Top(), 0.7, 1.5f * 30.0f * size, kIcebergRing, kIcebergLayer);
  }
  // A window of 0.8 s at one ring per 0.05 s makes about 16 rings. A long frame makes several at
  // once, so the number does not depend on the frame rate.
  if (t >= 2.7 && prev < 3.5) {
    for (int n = PeriodsCrossed(t, dt, 0.05); n > 0; --n) FrostRing();
  }
  if (CrossesMark(t, dt, 2.9)) PlayEffectSound("ef806", 100);
  if (t >= 2.9 && prev < 3.7) {
    for (int n = PeriodsCrossed(t, dt, 0.05); n > 0; --n) PlayEffectSound("ef005", 100);
  }
  if (CrossesMark(t, dt, 4.9)) Shatter();
  if (t >= 4.9 && prev < 5.5) Mist(t, dt);
  // Clears only the visible bit and leaves the other flags alone. Repeating it on each later frame
  // changes nothing.
  if (t >= kIcebergHiddenFrom) stage.map->model->flags &= static_cast<uint8_t>(~CModel::kFlagVisible);
  return true;
}

void CIceberg::Impact() {
  const float s = 30.0f * size;
  SpawnBillboardQuickGrow("circle_11", position, 1.0, 0.8f * s, kIcebergRing, kIcebergLayer);
  SpawnCylinderWaveNoZ(position, kIcebergRing, 0.7f * s, 0xA0643296, 1.0f, 1.2);
  SpawnCylinderWave(position, kIcebergRing, 1.6f * s, 0xA0643296, 1.0f, 1.2);
  // The two arms swap x and y: one starts flat and stretches along its y, the other along its x,
  // and together they make the four points.
  IcebergFlareArm(position, 0.4f * s, 0.0f, 0.4f * s, 1.6f * s);
  IcebergFlareArm(position, 0.0f, 0.4f * s, 1.6f * s, 0.4f * s);
  PlayIcebergSounds({"ef933", "ef075", "ef805"});
}

// Emits one glitter and two balls for each 0.01 s tick, from a point that climbs with the iceberg.
// A 0.02 s frame yields two ticks, each with its own moment `n * 0.01 + prev`, so a long frame
// still spreads its spawns along the climb.
void CIceberg::Grow(double t, double dt) {
  const double prev = t - dt;
  const int ticks = PeriodsCrossed(t, dt, 0.01);
  for (int n = 0; n < ticks; ++n) {
    // The cube makes the climb slow at first and fast at the end: halfway through, at 0.635 s, g
    // is 0.125. With size 0.35 and height 15 the emitter goes from 3.5 below the foot to 15 above
    // it, and at that moment is still about 1.2 below.
    const double g = std::pow((n * 0.01 + prev) / kIcebergGrowthEnd, 3.0);
    const float k = static_cast<float>(g * size + 1.0);
    const D3DXVECTOR3 emitter(position.x, static_cast<float>(position.y - 10.0 * size + (height + 10.0 * size) * g),
                              position.z);
    {
      const double life = IcebergGlitterLife();
      const float w = (0.5f * DrawAmount() + 0.5f) * k;
      const float rotation = DrawAmount() * kFullTurn;
      const uint32_t colour = IcebergGlitter(kIcebergBlue);
      const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
      const D3DXVECTOR3 at = emitter + direction * (DrawAmount() * 10.0f * k);
      // The fall is a multiple of the quad's own size, so bigger pieces drop further.
      const float fall = (2.0f * DrawAmount() + 4.0f) * w;
      CBillboard* glitter =
          IcebergQuad(std::make_unique<CBillboard>(WholeTextureDesc(at, w, w, colour, rotation), kIcebergLayer, life), "cross_00");
      if (glitter != nullptr) {
        glitter->positionTrack = {MotionRate3, EaseSquare, {0.0f, -fall, 0.0f}, {}};
        glitter->alphaTrack = {MotionEnvelope1, EaseRandomBlink, {0.0f}, {1.0f}};
      }
    }
    // The second ball takes the deeper blue and twice the size factor of the first.
    for (int j = 1; j <= 2; ++j) {
      const double life = IcebergGlitterLife();
      const float half = (DrawAmount() + 0.5f) * k * static_cast<float>(j);
      const uint32_t colour = IcebergGlitter(j == 1 ? kIcebergBlue : kIcebergDeepBlue);
      const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
      const D3DXVECTOR3 at = emitter + direction * (DrawAmount() * 6.0f * k);
      const float fall = (2.0f * DrawAmount() + 4.0f) * half;
      CBillboard* ball =
          IcebergQuad(std::make_unique<CBillboard>(WholeTextureDesc(at, half, half, colour, 0.0f), kIcebergLayer, life), "ball_02");
      if (ball != nullptr) ball->positionTrack = {MotionRate3, EaseSquare, {0.0f, -fall, 0.0f}, {}};
    }
  }
}

void CIceberg::GatherAtTop() {
  const float s = 30.0f * size;
  const D3DXVECTOR3 top = Top();
  SpawnCylinderWaveNoZ(top, kIcebergRing, 3.5999999f * s, 0xA0643296, 1.0f, 0.5);
  SpawnBillboardQuickGrow("circle_11", top, 0.7, 2.0f * s, kIcebergRing, kIcebergLayer);
  // As with the iceberg itself, release() gives up ownership here and the effect carries on by
  // itself.
  std::make_unique<CConcentrate>(&top, 0x786464C8, kIcebergLayer, 0.15, 0.005, 40.0f * size, 0.3f).release();
  PlayIcebergSounds({"ef051", "ef093", "ef095"});
}

void CIceberg::FrostRing() {
  const float angle = DrawBelowOne() * kFullTurn;
  // The radius is drawn without a square root, so the rings crowd towards the middle of the top
  // instead of covering it evenly.
  const float radius = DrawAmount() * width;
  const D3DXVECTOR3 at = Top() + D3DXVECTOR3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
  const float half = (0.6f * DrawAmount() + 0.899999976f) * 30.0f * size;
  SpawnBillboardQuickGrow("circle_11", at, 0.7, half, kIcebergRing, kIcebergLayer);
  PlayEffectSound("ef933", 100);
}

void CIceberg::Shatter() {
  const float s = size;
  const D3DXVECTOR3 burst = position + D3DXVECTOR3(0.0f, 3.0f * s, 0.0f);
  for (int i = 0; i < 3; ++i) {
    CEffectModel* wave = SpawnCylinderWaveNoZ(burst, 0xC86464C8, 64.0f * s, 0xC8643296, 0.3f, 0.5);
    // A negative `elapsed` holds a wave back, so the three equal waves follow one another at 0,
    // 0.05 and 0.1 s.
    if (wave != nullptr) wave->elapsed = -0.05 * i;
  }
  for (const uint32_t colour : {0x78FFFFFFu, 0x786464C8u}) {
    std::make_unique<CConcentrate>(&burst, colour, kIcebergLayer, 0.15, 0.005, 48.0f * s, 0.2f).release();
  }
  // Worked out once for the whole shatter, so all 128 streaks and shards burst towards where the
  // viewer is at this moment, even if the camera moves afterwards.
  const D3DXMATRIX turn = IcebergTurnToViewer();
  for (int i = 0; i < 64; ++i) {
    const double life = 0.7 + 0.40000000000000013 * RandomUnit();
    const float half = (2.0f * DrawAmount() + 2.0f) * s;
    const float distance = (0.599999964f * DrawAmount() + 0.7f) * 50.0f * s;
    const D3DXVECTOR3 to = position + IcebergBurstOffset(turn, distance);
    auto made = std::make_unique<CBBAfter>(WholeTextureDesc(position, half, half, kIcebergBlue, 0.0f), kIcebergLayer, life);
    made->afterImageLife = life / 3.0;
    CBBAfter* streak = RegisterWithTexture(std::move(made), "cross_00");
    if (streak == nullptr) continue;
    streak->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
    streak->alphaTrack = {MotionLerp1, EaseRandomBlink, {0.199999988f * DrawAmount() + 0.7f}, {}};
  }
  for (int i = 0; i < 64; ++i) {
    const char* texture = (velkor::random_u32() & 1u) == 0 ? "ice_04" : "ice_05";
    const double life = 0.9 + 0.49999999999999989 * RandomUnit();
    const float half = (4.0f * DrawAmount() + 4.0f) * s;
    const float distance = (0.599999964f * DrawAmount() + 0.7f) * 65.0f * s;
    const float rotation = DrawAmount() * kFullTurn;
    const uint32_t colour = IcebergGlitter(kIcebergBlue);
    const D3DXVECTOR3 to = position + IcebergBurstOffset(turn, distance);
    // Filled in by hand because the shards pass their own `corner` values, where the other quads
    // here use WholeTextureDesc.
    SBillboardDesc desc;
    const float extent[2] = {half, half};
    const float corner[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    SetBillboardDesc(&desc, position, extent, colour, rotation, corner);
    CBillboard* shard = IcebergQuad(std::make_unique<CBillboard>(desc, kIcebergLayer, life), texture);
    if (shard == nullptr) continue;
    shard->positionTrack = {MotionLerp3, EaseSqrt, {to.x, to.y, to.z}, {}};
    // Taking pi away centres the draw on zero, so shards turn either way.
    shard->rotationTrack = {MotionRate1, EaseLinear, {DrawAmount() * kFullTurn - 3.14159274f}, {}};
    shard->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.8f}};
  }
  PlayIcebergSounds({"ef093", "ef095", "ef376"});
  PlayEffectSound("ef382", 95);
  PlayEffectSound("ef806", 100);
}

void CIceberg::Mist(double t, double dt) {
  const double prev = t - dt;
  const int ticks = PeriodsCrossed(t, dt, 0.01);
  for (int n = 0; n < ticks; ++n) {
    const float r = static_cast<float>(std::sqrt((n * 0.01 + prev - 4.9) / 0.6) * width);
    for (int j = 1; j <= 2; ++j) {
      const double life = 0.7 + 0.10000000000000009 * RandomUnit();
      // The second puff of each pair is built on twice the base size. Its rise below is a multiple
      // of that size, so it also climbs further.
      const float w = (2.0f * DrawAmount() + 2.0f) * static_cast<float>(j);
      const uint32_t colour = IcebergGlitter(kIcebergBlue);
      const D3DXVECTOR3 direction = DrawPitchFirstDirectionBelowOne();
      const D3DXVECTOR3 at = position + direction * (DrawAmount() * r);
      const float rise = (2.0f * DrawAmount() + 2.0f) * w;
      CBillboard* puff =
          IcebergQuad(std::make_unique<CBillboard>(WholeTextureDesc(at, 0.4f * w, w, colour, 0.0f), kIcebergLayer, life), "ball_02");
      if (puff == nullptr) continue;
      puff->positionTrack = {MotionRate3, EaseLinear, {0.0f, rise, 0.0f}, {}};
      // From 0.4 w by w the puff narrows to 0.1 w and stretches to 5 w, thinning into a tall wisp
      // as it rises.
      puff->sizeTrack = {MotionLerp2, EaseLinear, {0.1f * w, 5.0f * w}, {}};
      puff->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
    }
  }
}

bool RegisterIcebergArms(CEffectArmTable& arms) { return RegisterArmList(arms, kIcebergArms); }

}  // namespace efEffect
