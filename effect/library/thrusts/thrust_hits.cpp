/*
 * Holds the timed thrust CHitThrust2 and the launchers that combine it or its relatives with
 * chips, smoke, streaks, flashes and sounds. While the thrust runs, Update asks for cones, rings
 * and spikes; each spawner fills a thrust_model_t, has SpawnThrustModel build the cylinder and
 * then adds the motion tracks. The launchers spawn their pieces in one go and stagger them with
 * delays or a negative elapsed. Those that use a facing read it from direction.x as a signed
 * factor along x.
 */
#include "effect/library/thrusts/thrust_hits.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/flashes/flashes.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/thunder/thunder.h"
#include "effect/library/common/tick_count.h"
#include "effect/library/hits/upper_hits.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/math/rounding.h"

namespace efEffect {
namespace {

constexpr double kThrustDuration = 0.35;
constexpr double kThrustConesAt = 0.005;
constexpr double kThrustRingPeriod = 0.045;
constexpr double kThrustSpikePeriod = 0.035;
// Update compares this with ring_count, which SpawnSpikeRing raises after each spike it completes.
constexpr uint32_t kThrustSpikeRings = 4;
constexpr int kThrustLayer = 5;
constexpr float kThrustQuarterTurn = 0.7853982f;

// hit_thrust3.cpp has a type of the same name with other fields. The unnamed namespaces keep them
// apart, so the two sources cannot be compiled as one unit as they stand.
struct thrust_colours_t {
  uint32_t cone;
  float_color_t launchBottom;
  uint32_t ring;
  float_color_t spike;
  uint32_t flat;
};

// Takes components from 0 to 255 and sets the fourth to 0: (200, 50, 50) becomes about {0.78,
// 0.20, 0.20, 0}.
float_color_t ThrustRgb(float r, float g, float b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 0.0f}; }

const thrust_colours_t kThrustRed = {0xFFFF6446, ThrustRgb(200, 50, 50), 0x00C86432, ThrustRgb(200, 80, 50),
                                     0x64C89664};
const thrust_colours_t kThrustBlue = {0xFF87CDEB, ThrustRgb(50, 50, 200), 0x006464C8, ThrustRgb(135, 205, 235),
                                      0x646464C8};

// Everything SpawnThrustModel needs for one cylinder. The spawners fill it by position in a braced
// list, so moving or inserting a field changes the meaning of the values after it.
struct thrust_model_t {
  D3DXVECTOR3 at;
  D3DXVECTOR3 scale;
  float angle;
  uint32_t colour;
  float window[4];
  double lifetime;
  uint32_t slices;
  float topRadius;
  float bottomRadius;
  const char* texture;
  float_color_t top;
  float_color_t bottom;
  uint32_t topAlpha;
  uint32_t bottomAlpha;
};

// Clears the old alpha byte before putting in the new one: 0xFFFF6446 with 100 becomes 0x64FF6446.
// The values must stay within 0 to 255, since higher bits are shifted out.
void SetAlphaBytes(CEffectModel& model, uint32_t top, uint32_t bottom) {
  model.start.colourA = (model.start.colourA & 0x00FFFFFFu) | (top << 24);
  model.start.colourB = (model.start.colourB & 0x00FFFFFFu) | (bottom << 24);
}

// The stone chips and ice shards: flying out to a circle of radius k in the x-y plane whose
// centre lies `lift` k above the point.
void SpawnThrustChips(const D3DXVECTOR3& p, float s, const char* texture, float lift) {
  for (int i = 0; i < 12; ++i) {
    const float h = (0.1f + 0.1f * DrawAmount()) * s;
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    const float rotation = kFullTurn * DrawAmount();
    auto made = std::make_unique<CBillboard>(WholeTextureDesc(p, h, h, 0xC86464C8, rotation), kThrustLayer, lifetime);
    CBillboard* chip = RegisterWithTexture(std::move(made), texture);
    // One chip that cannot be made does not stop the others.
    if (chip == nullptr) continue;
    const float a = kFullTurn * DrawBelowOne();
    const float k = s * velkor::draw_uniform_real({0.8f, 1.2f});
    // With lift 1 the lowest point of the circle is the start itself, so no chip ends below it; at
    // a = pi the chip ends where it began. With lift 0 the chips spread evenly up and down. Each
    // chip draws its own k, so the ends form a band and not a clean circle.
    const D3DXVECTOR3 end = p + k * D3DXVECTOR3(std::sin(a), std::cos(a) + lift, 0.0f);
    chip->positionTrack = {MotionLerp3, EaseSqrt, {end.x, end.y, end.z}, {}};
    SetEnvelope(*chip, 0.1f, 0.7f);
    chip->depthTest = false;
    DelayParticle(*chip, 0.2 * RandomUnit());
  }
}

}  // namespace

// Plays its own sounds, so launchers that create this thrust add only their extra ones.
// CHitThrust3 leaves its sounds to the launchers instead.
CHitThrust2::CHitThrust2(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, bool blueIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      direction(directionIn),
      scale(scaleIn),
      blue(blueIn) {
  for (const char* name : {"ball_02", "explo_00", "circle_11", "effect06", "effect09"}) {
    D3DTexture* texture = nullptr;
    // A texture that fails to load is left out of the list, and the thrust goes on without it.
    if (LoadEffectTexture(&texture, name)) held.textures.push_back(texture);
  }
  PlayEffectSound("ef704", 100);
  PlayEffectSound("ef933", 100);
}

CHitThrust2::~CHitThrust2() { ReleaseEffectResources(held); }

// A zero direction (facing 0) is given no axis turn, so no rotation is made from it.
bool CHitThrust2::HasDirection() const { return D3DXVec3LengthSq(&direction) != 0.0f; }

namespace {

// Null when the mesh cannot be built (the model is gone again).
CEffectModel* SpawnThrustModel(const thrust_model_t& look, const D3DXVECTOR3& axis, bool aligned) {
  SEffectModelDesc desc;
  desc.position = look.at;
  desc.scale = look.scale;
  desc.angle = look.angle;
  desc.colourA = desc.colourB = look.colour;
  std::copy(look.window, look.window + 4, desc.window);
  auto model = std::make_unique<CEffectModel>(desc, kThrustLayer, look.lifetime);
  // The early return destroys the model while the unique_ptr still owns it. Everything after this
  // line may rely on a finished mesh.
  if (!model->model.CreateCylinder(look.slices, look.topRadius, look.bottomRadius)) return nullptr;
  LoadEffectTexture(&model->texture, look.texture);
  model->model.SetColorGradient(look.top, look.bottom, EaseLinear);
  SetAlphaBytes(*model, look.topAlpha, look.bottomAlpha);
  model->upAligned = aligned;
  // The axis is set only for an aligned model; an unaligned one keeps its default.
  if (aligned) model->axis = axis;
  return model.release();
}

}  // namespace

// The two sides twist in opposite directions, each by its own random part of an eighth of a turn.
// If the second cone fails, the first stays and lives out its 0.3 s although the thrust ends.
bool CHitThrust2::SpawnLaunchCones() {
  const thrust_colours_t& colours = blue ? kThrustBlue : kThrustRed;
  for (const float side : {1.0f, -1.0f}) {
    // The offset of 2.25 is multiplied by the direction, so with a zero direction the cones sit on
    // the point itself. Neither it nor the length of 3 follows scale.
    const thrust_model_t look = {position - 2.25f * direction, D3DXVECTOR3(0.0f, 3.0f, 0.0f), 0.0f, colours.cone,
                                 {0.0f, 0.01f, 2.0f, 1.0f}, 0.3, 16, 0.1f, 1.4f, "effect06",
                                 {1.0f, 1.0f, 1.0f, 0.0f}, colours.launchBottom, 100, 100};
    CEffectModel* cone = SpawnThrustModel(look, direction, HasDirection());
    if (cone == nullptr) return false;
    cone->scaleTrack = {MotionLerp3, EaseSqrt, {2.0f * scale, 3.0f, 2.0f * scale}, {}};
    cone->angleTrack = {MotionLerp1, EaseLinear, {side * kThrustQuarterTurn * DrawAmount()}, {}};
    cone->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.4f}};
  }
  return true;
}

// progress must not exceed 1, or the square root has no real result; Update clamps it. With scale
// 1 and progress 0.25 the ring starts 0.75 along the direction and opens to about 1.73.
bool CHitThrust2::SpawnTravellingRing(float progress) {
  const thrust_colours_t& colours = blue ? kThrustBlue : kThrustRed;
  const float wide = 2.0f * scale * std::sqrt(1.0f - progress);
  // The base colour comes from the chosen set, but the bottom gradient colour is the same for red
  // and blue.
  const thrust_model_t look = {position + 3.0f * scale * progress * direction, D3DXVECTOR3(0.0f, 2.0f, 0.0f),
                               kFullTurn * DrawAmount(), colours.ring, {0.0f, 0.01f, 6.0f, 1.0f}, 0.225, 20, 0.4f,
                               1.0f, "effect06", {1.0f, 1.0f, 1.0f, 0.0f}, ThrustRgb(30, 145, 255), 150, 100};
  CEffectModel* ring = SpawnThrustModel(look, direction, HasDirection());
  if (ring == nullptr) return false;
  ring->scaleTrack = {MotionLerp3, EaseSqrt, {wide, 2.0f, wide}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.35f}, {0.4f}};
  return true;
}

// Makes one standing cylinder, growing from no height to 6 * scale, together with a flat flash at
// its foot.
bool CHitThrust2::SpawnSpikeRing() {
  const thrust_colours_t& colours = blue ? kThrustBlue : kThrustRed;
  const float s = scale;
  const thrust_model_t look = {position, D3DXVECTOR3(s, 0.0f, s), kFullTurn * DrawAmount(), colours.cone,
                               {0.0f, 0.01f, 3.0f, 0.8f}, 0.2, 16, 1.0f, 1.0f, "effect01", colours.spike,
                               colours.spike, 50, 100};
  CEffectModel* spike = SpawnThrustModel(look, direction, HasDirection());
  if (spike == nullptr) return false;
  spike->scaleTrack = {MotionLerp3, EaseSqrt, {0.0f, 6.0f * s, 0.0f}, {}};
  spike->windowTrack = {MotionLerp4, EaseSqrt, {0.0f, 0.0f, 1.0f, 1.0f}, {}};
  spike->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.6f}};
  // The flash needs some axis even when the thrust has no direction, so straight up stands in for
  // the zero vector.
  const bool standing = HasDirection();
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, colours.flat, 0.0f), kThrustLayer,
                                           standing, standing ? direction : D3DXVECTOR3(0.0f, 1.0f, 0.0f),
                                           static_cast<double>(0.4f));
  // Without its texture the flash is skipped, yet the spike still counts and the thrust goes on.
  if (CPrimitive* flat = RegisterWithTexture(std::move(made), "circle_11")) {
    SetSizeTrack(*flat, EaseSqrt, 1.3f * s, 1.3f * s);
    SetEnvelope(*flat, 0.2f, 0.3f);
  }
  ++ring_count;
  return true;
}

// False ends the thrust, either at 0.35 s or as soon as a mesh fails. The order within a frame is
// cones, rings, spikes, so a failure also drops what would have followed.
bool CHitThrust2::Update(double dt) {
  const double e = elapsed;
  const double e0 = e - dt;
  // The spawn call stands last in the condition so that it runs only on the frame that crosses
  // 0.005 s; on other frames the tests before it stop the evaluation.
  if (e >= kThrustConesAt && e0 < kThrustConesAt && !SpawnLaunchCones()) return false;
  const float progress = static_cast<float>(std::min(1.0, e / kThrustDuration));
  const uint64_t rings = TickCount(e, dt, kThrustRingPeriod);
  for (uint64_t i = 0; i < rings; ++i) {
    if (!SpawnTravellingRing(progress)) return false;
  }
  // The limit is read once before the frame's ticks, not between them.
  if (ring_count < kThrustSpikeRings) {
    const uint64_t spikes = TickCount(e, dt, kThrustSpikePeriod);
    for (uint64_t i = 0; i < spikes; ++i) {
      if (!SpawnSpikeRing()) return false;
    }
  }
  return e < kThrustDuration;
}

// Lift 1 keeps the stones at or above the hit point. The smoke starts a little higher for larger
// hits: 0.55 above the point at scale 2.
void LaunchStoneHit(const SEffectRequest& request) {
  const float s = request.scale;
  SpawnThrustChips(request.position, s, "stone_01", 1.0f);
  SpawnShortSmokeEmitter(request.position + D3DXVECTOR3(0.0f, 0.3f + 0.125f * s, 0.0f), 0xA0F0F0F0, 0.8f * s);
  for (const char* sound : {"ef060", "ef061", "ef803"}) PlayEffectSound(sound, 100);
}

// param1 holds a float that sets the length of the smoke trail, while scale sets the size of the
// streaks.
void LaunchThrustHit(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const float f = request.direction.x;
  const float length = 0.4f * request.param1.AsFloat();
  for (int i = 0; i < 4; ++i) {
    const float fi = static_cast<float>(i);
    // The puffs step out along the facing and rise and shrink as they go. With param1 = 10 the
    // length is 4, and for f = 1 they stand at x + 0, 2.4, 4.8 and 7.2, from 2 to 1.4 below the
    // point, with sizes from 2.8 down to 1.6.
    SpawnShortSmokeEmitter(D3DXVECTOR3(p.x + 0.6f * fi * length * f, p.y - 2.0f + 0.05f * fi * length, p.z),
                           0xA0F0F0F0, (0.7f - 0.1f * fi) * length);
  }
  for (int i = 0; i < 12; ++i) {
    const double lifetime = 0.3 + 0.05 * RandomUnit();
    const float v = (1.6f + 0.9999999f * DrawAmount()) * 1.2f;
    const float a = kFullTurn * DrawBelowOne();
    const float d = 3.0f * DrawAmount();
    // The streaks start on a disc across the x axis, up to 3 from its centre. Above scale 4 the
    // disc moves back against the facing: at scale 5 and f = 1 it lies 2 behind the point.
    const D3DXVECTOR3 at(p.x - 2.0f * std::max(0.0f, s - 4.0f) * f, p.y + d * std::sin(a), p.z + d * std::cos(a));
    CBillboard* streak = SpawnStreakFan(at, 0xFFFFFF, lifetime, v * 0.35f * s, f * D3DX_PI / 2.0f);
    // Drawn before the null test, so a streak that could not be made uses up the same random
    // numbers as one that could.
    const double delay = 0.1 * RandomUnit();
    if (streak != nullptr) DelayParticle(*streak, delay);
  }
  PlayEffectSound("ef061", 100);
  PlayEffectSound("ef933", 100);
}

// Builds on LaunchThrustHit with the same request. That function takes 0.4 of param1 as its
// length, while the bombs and the sweep here use the full value.
CVoltSweep* LaunchThunderThrustHit(const SEffectRequest& request) {
  const D3DXVECTOR3& p = request.position;
  const float s = request.scale;
  const float f = request.direction.x;
  const float length = request.param1.AsFloat();
  LaunchThrustHit(request);
  SpawnShineFlash(p, 0xC86432, 0.7f * s, 0xC83232, 0.3, 0.0);
  for (int i = 0; i < 2; ++i) {
    // Gives four rings, at 0, 0.07, 0.15 and 0.22 s: two close pairs.
    for (const double late : {0.15 * i, 0.07 + 0.15 * i}) {
      if (CEffectModel* ring = SpawnCylinderWaveNoZ(p, 0x50C86432, 1.3f * s, 0x64C83232, 1.0f, 0.4)) {
        ring->elapsed = -late;
      }
    }
  }
  // One bomb for each full 3 units of length. A length of 10 gives 3 bombs, at 0, 3.33 and 6.67
  // along the facing; below 3 the loop does not run, so the division by bombs never sees 0.
  const int32_t bombs = velkor::truncate_to_int32(length / 3.0f);
  const float h = 0.2f * s;
  for (int32_t i = 0; i < bombs; ++i) {
    const float along = length * f * static_cast<float>(i) / static_cast<float>(bombs);
    const D3DXVECTOR3 at(p.x + along, p.y + (DrawAmount() - 0.5f) * h, p.z);
    auto* bomb = std::make_unique<CTwinkleBom>(at, h, 0x80C86432, 1.1f * h, 0.4).release();
    // Each bomb starts 0.04 s after the one before, so the twinkles run outward from the hit
    // point.
    bomb->elapsed = -0.04 * i;
  }
  // The sweep is the one piece handed back to the caller; it sits 1 nearer along -z than the rest.
  return std::make_unique<CVoltSweep>(p + D3DXVECTOR3(0.0f, 0.0f, -1.0f), 0.25f * s, true, request.start, f, length)
      .release();
}

// Shared by the ice hit and the streak thrust arms. The streaks get random rotations here, where
// LaunchThrustHit turns its streaks to the facing.
void LaunchStreakBurst(const SEffectRequest& request) {
  for (int i = 0; i < 24; ++i) {
    const double lifetime = 0.4 + 0.1 * RandomUnit();
    const float v = (1.6f + 0.9999999f * DrawAmount()) * 1.5f;
    const float rotation = kFullTurn * DrawAmount();
    CBillboard* streak = SpawnStreakFan(request.position, 0xFFFFFF, lifetime, v * 0.35f * request.scale, rotation);
    const double delay = 0.2 * RandomUnit();
    if (streak != nullptr) DelayParticle(*streak, delay);
  }
  PlayEffectSound("ef061", 100);
  PlayEffectSound("sb006", 100);
}

// Lift 0 lets the shards fly downward as well as up. The thrust is the blue one at half scale, and
// its constructor adds two more sounds to those played here.
CHitThrust2* LaunchIceThrustHit(const SEffectRequest& request) {
  SpawnThrustChips(request.position, request.scale, "ice_01", 0.0f);
  PlayEffectSound("ef703", 100);
  PlayEffectSound("ef095", 100);
  LaunchStreakBurst(request);
  return std::make_unique<CHitThrust2>(request.position, D3DXVECTOR3(request.direction.x, 0.0f, 0.0f), true,
                                       0.5f * request.scale)
      .release();
}

}  // namespace efEffect
