/*
 * Makes poison clouds in two ways. CBatPoison works over time, throwing smoke trios in its first
 * phase and bubbles in its second, with positions drawn around a fixed centre. SpawnPoisonBubbles
 * instead creates its whole disc of bubbles at once, delayed one after another, and adds smoke.
 * The arms combine these with drains, motes, slashes and sounds; the green variants go through
 * PlayPoisonGreen, which divides the scale it is given by three, so callers must pass the
 * undivided value.
 */
#include "effect/library/status/poison_cloud.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/dispatch/effect_request.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/arm_list.h"
#include "effect/library/spawners/ball_particles.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/auras/drain.h"
#include "effect/library/common/gated_step.h"
#include "effect/library/common/held_sheet.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/hits/slash_glows.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/library/spawners/spark_streak_bursts.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"

namespace efEffect {
namespace {

constexpr double kPoisonPeriod = 0.04;
constexpr double kSmokePhaseEnd = 0.6;
constexpr double kPoisonCloudEnd = 1.2;
constexpr double kPoisonBubbleLife = 1.0;
constexpr uint32_t kGreenSmoke = 0xA032C832;
constexpr uint32_t kGreenBubble = 0x7832C832;
constexpr uint32_t kPurpleSmoke = 0xA0C86496;

// Elevation first, then azimuth.
D3DXVECTOR3 DrawThrowDirection() {
  const float elevation = DrawBelowOne() * kFullTurn;
  const float azimuth = DrawBelowOne() * kFullTurn;
  return DirectionFromAngles(azimuth, elevation);
}

// A "bubble_00" sprite playing its four frames over its life, rising by `rise`.
void SpawnPoisonBubble(const D3DXVECTOR3& at, float half, uint32_t colour, int layer, float rise, double delay) {
  auto made = std::make_unique<CBBSprite>(WholeTextureDesc(at, half, half, colour, 0.0f), layer, kPoisonBubbleLife);
  // The sheet is given the same length as the sprite's life, so the four frames are spread over
  // all of it; changing one without the other would break that.
  made->sheet = HoldLastSheet(kPoisonBubbleLife, 2, 2, 4, 0, EaseLinear);
  CBBSprite* bubble = RegisterWithTexture(std::move(made), "bubble_00");
  if (bubble == nullptr) return;
  bubble->positionTrack = {MotionLerp3, EaseLinear, {at.x, at.y + rise, at.z}, {}};
  SetEnvelope(*bubble, 0.1f, 0.7f);
  bubble->depthTest = false;
  DelayParticle(*bubble, delay);
}

void PlayPoisonSounds(std::initializer_list<const char*> names) {
  for (const char* name : names) PlayEffectSound(name, 100);
}

CEffect* PoisonGreenArm(const SEffectRequest& request) {
  PlayPoisonGreen(request.position, request.scale);
  return nullptr;
}

CEffect* PoisonDrainArm(const SEffectRequest& request) {
  // The factor 3 cancels the division inside PlayPoisonGreen, so this cloud's size equals the
  // request scale, three times that of the plain green arm.
  PlayPoisonGreen(request.position, 3.0f * request.scale);
  new CDrain(request.position, request.target, request.scale, kDrainBlue, true, 1.0, 0.0);
  PlayPoisonSounds({"ef048", "ef098", "ef103"});
  return nullptr;
}

CEffect* PoisonMotesArm(const SEffectRequest& request) {
  PlayPoisonGreen(request.position, request.scale);
  SpawnBallParticles(request.position, kGreenBubble, 0.6f * request.scale, 5, 0.0);
  PlayPoisonSounds({"ef098"});
  return nullptr;
}

void PlayPoisonSmoke(const D3DXVECTOR3& position, float scale) {
  // The offset keeps small requests visible: scale 0 still gives k = 2, and scale 3 gives 3.8. The
  // cloud, motes and emitter below all take this k, not the raw scale.
  const float k = 0.6f * scale + 2.0f;
  PlayPoisonGreen(position, k);
  SpawnBallParticles(position, kGreenBubble, 0.6f * k, 5, 0.0);
  PlayPoisonSounds({"ef098"});
  SpawnSmokeEmitter(position, kGreenSmoke, k, nullptr, 0.4);
  PlayPoisonSounds({"ef098"});
}

CEffect* PoisonSmokeArm(const SEffectRequest& request) {
  PlayPoisonSmoke(request.position, request.scale);
  return nullptr;
}

// A green slash above the point, its sparks after the slash's glows, then the poison smoke.
CEffect* PoisonSlashArm(const SEffectRequest& request) {
  const float h = 1.4f * request.scale;
  // The slash sits above the point by the same `h` that sizes it, while the smoke at the end
  // starts from the unraised request position.
  const D3DXVECTOR3 q = request.position + D3DXVECTOR3(0.0f, h, 0.0f);
  SpawnSlashGlowTrio(q, 0x8C64FA14, h, 3.92699099f, 0xC864FA14);
  const double d = 0.025;  // the trio's step: the sparks come with its second glow
  SpawnGlowSparkBurst(q, 0x8C32C832, 0.15f, 1.1f * h, 8, 0.6, d);
  SpawnHitSparks(q, 0xF0145014, 1.2f * h, 12, 0.5f, 0.8, d);
  PlayPoisonSounds({"sb020", "sb023"});
  PlayPoisonSmoke(request.position, request.scale);
  return nullptr;
}

CEffect* PurpleCloudArm(const SEffectRequest& request) {
  new CBatPoison(request.position, kPurpleSmoke, 0x78C86496, 5, request.scale / 3.0f, 0.6f);
  PlayPoisonSounds({"ef072", "ef098"});
  return nullptr;
}

CEffect* DarkCloudArm(const SEffectRequest& request) {
  // Two clouds run side by side on layers 2 and 5, each drawing its own random positions, so dark
  // and purple puffs mix without coinciding.
  new CBatPoison(request.position, 0xA0000000, 0x78000000, 2, request.scale / 3.0f, 0.6f);
  new CBatPoison(request.position, 0xA0643296, 0x78643296, 5, request.scale / 3.0f, 0.6f);
  PlayPoisonSounds({"ef807z", "ef063", "ef064", "ef098", "ef103"});
  return nullptr;
}

CEffect* PurpleBubblesArm(const SEffectRequest& request) {
  SpawnPoisonBubbles(request.position, kPurpleSmoke, request.scale, kMostPoisonBubbles);
  PlayPoisonSounds({"ef072", "ef098", "ef077b"});
  return nullptr;
}

CEffect* GreenBubblesArm(const SEffectRequest& request) {
  SpawnPoisonBubbles(request.position, kGreenSmoke, request.scale, kMostPoisonBubbles);
  PlayPoisonSounds({"ef072", "ef807z", "ef098", "ef077b"});
  return nullptr;
}

// Some ids share an arm, such as 29 and 360, so a change to that arm shows in each of them.
constexpr library_arm_t kPoisonCloudArms[] = {
    {29, PoisonGreenArm},    {360, PoisonGreenArm},   {30, PoisonMotesArm},      {361, PoisonMotesArm},
    {31, GreenBubblesArm},   {362, GreenBubblesArm},  {32, PoisonSmokeArm},      {33, PoisonSmokeArm},
    {34, PurpleCloudArm},    {92, PoisonDrainArm},    {363, PurpleBubblesArm},   {583, DarkCloudArm}, {395, PoisonSlashArm},
};

}  // namespace

CBatPoison::CBatPoison(const D3DXVECTOR3& centreIn, uint32_t smokeColourIn, uint32_t bubbleColourIn, int layerIn,
                       float sizeIn, float riseFactorIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      centre(centreIn),
      size(sizeIn),
      riseFactor(riseFactorIn),
      smokeColour(smokeColourIn),
      bubbleColour(bubbleColourIn),
      layer(layerIn) {
  // The texture hold lasts as long as the controller and is given up in the destructor, so it
  // covers the gaps between puffs.
  HoldEffectTexture(held, "smoke_00");
}

CBatPoison::~CBatPoison() { DestroyEffectResources(held); }

bool CBatPoison::Update(double dt) {
  const float s = size;
  const float f = riseFactor;
  // Read once before the loop, so all ticks of one update throw the same kind, even when the
  // update crosses several periods.
  const bool smokePhase = elapsed < kSmokePhaseEnd;
  for (uint64_t k = TickCount(elapsed, GatedStep(*this, dt), kPoisonPeriod); k > 0; --k) {
    if (smokePhase) {
      ThrowSmokeTrio(centre, s, f, smokeColour);
    } else {
      const D3DXVECTOR3 w = DrawThrowDirection();
      const float reach = 6.0f - 4.0f * DrawAmount();
      // Reach shrinks from 6 towards 2 as the draw grows. The 2.5 lifts the middle of the cloud
      // and `f` flattens it: with s = 1, f = 0.6, reach 4 and w.y = -1, the height is (-4 + 2.5) *
      // 0.6 = -0.9.
      const D3DXVECTOR3 o(s * reach * w.x, s * ((reach * w.y + 2.5f) * f), s * reach * w.z);
      const float half = (DrawAmount() * 0.199999988f + 0.3f) * s;
      const float rise = (DrawAmount() + 1.5f) * s * f;
      SpawnPoisonBubble(centre + o, half, bubbleColour, layer, rise, 0.0);
    }
  }
  // Tested after the throws, so the update that reaches the end still makes its bubbles.
  return elapsed < kPoisonCloudEnd;
}

void ThrowSmokeTrio(const D3DXVECTOR3& centre, float s, float f, uint32_t colour) {
  const D3DXVECTOR3 w = DrawThrowDirection();
  const float reach = 3.0f - 2.0f * DrawAmount();
  const D3DXVECTOR3 v(s * reach * w.x, s * ((reach * w.y + 5.0f) * f), s * reach * w.z);
  const float puff = (DrawAmount() + 1.0f) * s;
  // The sideways drift is minus half the offset, drawing the puffs back towards the centre: v.x =
  // 2 gives -1. The fall takes `f` but not `s`, so it does not grow with the cloud.
  const D3DXVECTOR3 drift(-v.x / 2.0f, (-3.0f - 2.0f * DrawAmount()) * f, -v.z / 2.0f);
  SpawnSmokePuffTrio(centre + v, colour, puff, &drift, 0.0, 1.0);
}

void SpawnPoisonBubbles(const D3DXVECTOR3& position, uint32_t colour, float z, int count) {
  // A negative count becomes 0. The loop then never runs, which also avoids dividing by n, and the
  // smoke below still appears.
  const int n = std::clamp(count, 0, kMostPoisonBubbles);
  const float q = z / 3.0f;
  for (int i = 0; i < n; ++i) {
    const float a = DrawBelowOne() * kFullTurn;
    // The root of i / n gives each bubble an equal share of the disc's area: with n = 4, bubble 1
    // sits at half of the 4q radius. Bubble 0 is at the centre and none reaches the rim.
    const float r = std::sqrt(static_cast<float>(i) / static_cast<float>(n)) * 4.0f * q;
    const D3DXVECTOR3 p = position + D3DXVECTOR3(std::cos(a) * r, DrawAmount() * 2.5f * q, std::sin(a) * r);
    const float half = (DrawAmount() * 0.099999994f + 0.15f) * z / 3.0f;
    const float rise = (DrawAmount() + 1.5f) * z / 6.0f;
    // Radius and delay both grow with i, so the disc fills from the centre outwards, one bubble
    // every 0.02 s.
    SpawnPoisonBubble(p, half, colour, 5, rise, 0.02 * i);
  }
  SpawnSmokeCluster(position, colour, z, nullptr, 0.0);
  SpawnSmokeEmitter(position, colour, 0.6f * z, nullptr, 0.4);
  SpawnSmokeEmitter(position, colour, 0.8f * z, nullptr, 0.4);
  SpawnSmokeEmitter(position, colour, z, nullptr, 0.4);
  // Repeats the full-size emitter to thicken the smoke at that size, on top of the two smaller
  // ones.
  SpawnSmokeEmitter(position, colour, z, nullptr, 0.4);
}

void PlayPoisonGreen(const D3DXVECTOR3& position, float k) {
  // A `k` of 3 gives a cloud of size 1. The controller is created without keeping a pointer, so
  // callers cannot stop it early through this function.
  new CBatPoison(position, kGreenSmoke, kGreenBubble, 5, k / 3.0f, 0.6f);
  PlayPoisonSounds({"ef072", "ef807z"});
}

bool RegisterPoisonCloudArms(CEffectArmTable& arms) { return RegisterArmList(arms, kPoisonCloudArms); }

}  // namespace efEffect
