/*
 * Plays the marks of a status change in the colours given. A full mark is three bursts of balls,
 * one puff of smoke at a height above the position, and a CBatStatus, which then spawns sinking
 * puffs and rising bubbles from its own Update until it ends. The launch arms take the colours
 * from a table by request id or call a named variant. The controllers are created and let go here,
 * since their base constructor registers them.
 */
#include "effect/library/status/status_marks.h"

#include <memory>
#include <utility>

#include "effect/billboard/sprite_billboards.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/ball_particles.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/smoke_emitters.h"
#include "effect/library/spawners/smoke_puffs.h"
#include "effect/library/common/tick_count.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"

namespace efEffect {

namespace {

constexpr int kBallLayer = 5;
constexpr double kTickPeriod = 0.04;
constexpr double kCloudPhaseEnd = 0.7;
constexpr double kStatusRun = 1.2;

// The radius measure of the ball rings: the scale, or 3 for a scale of 0.
float BallRingMeasure(float scale) { return scale == 0.0f ? 3.0f : scale; }

void SpawnCloudSmoke(const D3DXVECTOR3& position, uint32_t color, float height, float scale) {
  // Written as a negated comparison so that a NaN height is refused as well as zero and negative
  // ones. Callers passing a third of the scale get no smoke at scale 0.
  if (!(height > 0.0f)) return;
  auto* smoke = new CSmoke(position + D3DXVECTOR3(0.0f, height, 0.0f), scale, color, nullptr, 0.012, height, 0.0f);
  // Starts the smoke 0.2 s into its run.
  smoke->elapsed = 0.2;
}

}  // namespace

CBatStatus::CBatStatus(const D3DXVECTOR3& position, uint32_t smokeColor, uint32_t bubbleColor, int bubbleLayer)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(position),
      smoke_color(smokeColor),
      bubble_color(bubbleColor),
      bubble_layer(bubbleLayer) {
  // Held for the controller's whole life, since puffs are spawned tick by tick; the destructor
  // lets it go.
  HoldEffectTexture(held, "smoke_00");
  PlayEffectSound("ef072", 100);
  PlayEffectSound("ef098", 100);
}

CBatStatus::~CBatStatus() { DestroyEffectResources(held); }

// Spawns once per 0.04 s boundary crossed in the frame, so the amount does not depend on the frame
// rate: going from 0.05 to 0.15 s crosses 0.08 and 0.12 and spawns twice. The phase is judged by
// elapsed at the end of the frame, so the ticks of one frame are all puffs or all bubbles.
bool CBatStatus::Update(double dt) {
  const uint64_t ticks = TickCount(elapsed, dt, kTickPeriod);
  for (uint64_t i = 0; i < ticks; ++i) {
    if (elapsed < kCloudPhaseEnd) {
      SpawnCloudPuffs();
    } else {
      SpawnBubble();
    }
  }
  return elapsed < kStatusRun;
}

// Starts on a shell 1 to 3 units round a point 5 above the position. The drift leads down by 3 to
// 5 and back in by half the sideways offset: from 2 out along x, the drift is -1 in x.
void CBatStatus::SpawnCloudPuffs() {
  const D3DXVECTOR3 direction = RandomUnitVector();
  const float distance = 3.0f - 2.0f * DrawAmount();
  const D3DXVECTOR3 offset(distance * direction.x, distance * direction.y + 5.0f, distance * direction.z);
  const float puffScale = 1.0f + DrawAmount();
  const float sink = 3.0f + 2.0f * DrawAmount();
  const D3DXVECTOR3 drift(-0.5f * distance * direction.x, -sink, -0.5f * distance * direction.z);
  SpawnSmokePuffTrio(position + offset, smoke_color, puffScale, &drift, 0.0, 1.0);
}

void CBatStatus::SpawnBubble() {
  const D3DXVECTOR3 direction = RandomUnitVector();
  const float distance = 6.0f - 4.0f * DrawAmount();
  const D3DXVECTOR3 offset(distance * direction.x, distance * direction.y + 2.5f, distance * direction.z);
  const float half = 0.3f + 0.2f * DrawAmount();
  const SBillboardDesc desc = WholeTextureDesc(position + offset, half, half, bubble_color, 0.0f);
  auto made = std::make_unique<CBBSprite>(desc, bubble_layer, 1.0);
  // Four frames of 2 x 2 cells over its second of life, holding the last.
  made->sheet = SSpriteSheet{SSpriteSheet::kHoldLast, 1.0, 0.5f, 0.5f, 2, 2, 4, 0, EaseLinear};
  CBBSprite* bubble = RegisterWithTexture(std::move(made), "bubble_00");
  // Null when refused; made has been moved from, so only the returned pointer may be used from
  // here on.
  if (bubble == nullptr) return;
  // x and z are kept, so the bubble rises straight up, by 1.5 to 2.5 units.
  const D3DXVECTOR3 top = desc.position + D3DXVECTOR3(0.0f, 1.5f + DrawAmount(), 0.0f);
  bubble->positionTrack = {MotionLerp3, EaseLinear, {top.x, top.y, top.z}, {}};
  bubble->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
  bubble->depthTest = false;
}

// Height and scale shape only the single smoke puff; the controller's cloud has fixed dimensions.
void SpawnStatusCloud(const D3DXVECTOR3& position, uint32_t smokeColor, float height, float scale,
                      uint32_t bubbleColor, int bubbleLayer) {
  SpawnCloudSmoke(position, smokeColor, height, scale);
  new CBatStatus(position, smokeColor, bubbleColor, bubbleLayer);
}

void SpawnStatusMark(const D3DXVECTOR3& position, uint32_t smokeColor, float height, float scale,
                     uint32_t bubbleColor, int bubbleLayer) {
  const float radius = 0.6f * BallRingMeasure(scale);
  // The bursts are all requested now and differ only in their delay.
  for (const double delay : {0.0, 0.3, 0.6}) SpawnBallParticles(position, bubbleColor, radius, kBallLayer, delay);
  SpawnStatusCloud(position, smokeColor, height, scale, bubbleColor, bubbleLayer);
}

void SpawnStatusMarkDark(const D3DXVECTOR3& position, float scale) {
  SpawnStatusMark(position, 0x78000000, scale / 3.0f, scale, 0xF0000000, 2);
}

void SpawnStatusMarkYellow(const D3DXVECTOR3& position, float scale) {
  SpawnStatusMark(position, 0xA0969632, scale / 3.0f, scale, 0x78969632, 5);
}

// Built from the parts rather than from SpawnStatusMark, so the balls appear once, in black and
// white, and not again for every colour. Five colours each get a smoke puff and a controller; the
// sixth puff, black, has no controller.
void SpawnStatusMarkRainbow(const D3DXVECTOR3& position, float scale) {
  const float radius = 0.6f * BallRingMeasure(scale);
  const float height = scale / 3.0f;
  for (const double delay : {0.0, 0.3, 0.6}) {
    SpawnBallParticles(position, 0xF0000000, radius, 2, delay);
    SpawnBallParticles(position, 0x5AFFFFFF, radius, kBallLayer, delay);
  }
  constexpr uint32_t kColourPairs[][2] = {
      {0xA032C832, 0x7832C832}, {0xA0C86496, 0x78C86496}, {0xA0C86432, 0x78C86432},
      {0x78FFFFFF, 0x5AFFFFFF}, {0xA0C83232, 0x78C83232},
  };
  for (const auto& pair : kColourPairs) {
    SpawnCloudSmoke(position, pair[0], height, scale);
    new CBatStatus(position, pair[0], pair[1], 5);
  }
  SpawnCloudSmoke(position, 0x78000000, height, scale);
}

namespace {

struct status_mark_t {
  int32_t id;
  uint32_t smoke;
  uint32_t bubble;
  int layer;
};

// Ids 500, 501 and 504 are not here; they have launchers of their own.
constexpr status_mark_t kStatusMarks[] = {
    {493, 0xA032C832, 0x7832C832, 5}, {494, 0xA0C86496, 0x78C86496, 5}, {495, 0xA0C86432, 0x78C86432, 5},
    {496, 0x78FFFFFF, 0x5AFFFFFF, 5}, {497, 0xA0643296, 0x78643296, 5}, {498, 0xA0505050, 0x78505050, 5},
    {499, 0xA0C83232, 0x78C83232, 5}, {502, 0xA0C85032, 0x78C85032, 5}, {503, 0xA03232C8, 0x783232C8, 5},
};

void SpawnMarkOf(const status_mark_t& mark, const SEffectRequest& request) {
  SpawnStatusMark(request.position, mark.smoke, request.scale / 3.0f, request.scale, mark.bubble, mark.layer);
}

// An id without a row spawns nothing. The loop does not stop at a match, so two rows sharing an id
// would both play.
CEffect* LaunchStatusMark(const SEffectRequest& request) {
  for (const status_mark_t& mark : kStatusMarks) {
    if (mark.id == request.id) SpawnMarkOf(mark, request);
  }
  return nullptr;
}

// The mark is a template argument, so each variant becomes a plain function that the arm table can
// hold.
template <void (*SpawnMark)(const D3DXVECTOR3&, float)>
CEffect* LaunchNamedMark(const SEffectRequest& request) {
  SpawnMark(request.position, request.scale);
  return nullptr;
}

CEffect* LaunchCurseMarks(const SEffectRequest& request) {
  // Two marks on top of each other, black on layer 2 and purple on layer 5. The id in the braces
  // only fills the row; SpawnMarkOf does not read it.
  SpawnMarkOf({584, 0x78000000, 0x5A000000, 2}, request);
  SpawnMarkOf({584, 0x78643296, 0x5A643296, 5}, request);
  for (const char* sound : {"ef807z", "ef063", "ef064", "ef098", "ef103"}) PlayArmSound(request.id, sound);
  return nullptr;
}

}  // namespace

bool RegisterStatusMarkArms(CEffectArmTable& table) {
  bool registered = true;
  // Register stands before the && so that it still runs after an earlier failure; the result is
  // false if one of them failed.
  for (const status_mark_t& mark : kStatusMarks) registered = table.Register(mark.id, LaunchStatusMark) && registered;
  registered = table.Register(500, LaunchNamedMark<SpawnStatusMarkDark>) && registered;
  registered = table.Register(501, LaunchNamedMark<SpawnStatusMarkYellow>) && registered;
  registered = table.Register(504, LaunchNamedMark<SpawnStatusMarkRainbow>) && registered;
  registered = table.Register(584, LaunchCurseMarks) && registered;
  return registered;
}

}  // namespace efEffect
