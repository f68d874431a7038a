/*
 * Runs two controllers, a turning ground square and a skill aura, and offers single ground rings.
 * An arm plays its sound and creates controllers that register themselves, and from then on their
 * Update does the spawning. CMagicSquare lays a new ring every tenth of a second and lets the old
 * ones fade; CSkill throws sparks and sends out up to four pulses. Both read their position at
 * each spawn, so SetPosition moves what comes later and leaves what is already flying.
 */
#include "effect/library/auras/magic_square.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/dispatch/arm_sounds.h"
#include "effect/dispatch/arm_values.h"
#include "effect/dispatch/effect_arm_table.h"
#include "effect/effect_globals.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/ball_particles.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {

namespace {

constexpr int kGroundLayer = 5;
constexpr uint32_t kPulseCount = 4;
constexpr float kPi = 3.1415927f;
const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);
// Lifts rings off the ground, since two surfaces at the same height would flicker through each
// other.
const D3DXVECTOR3 kAboveGround(0.0f, 0.3f, 0.0f);

// A quad lying flat on the ground.
std::unique_ptr<CPrimitive> FlatQuad(const D3DXVECTOR3& position, float halfWidth, float halfHeight, float rotation,
                                     uint32_t color, int layer, double lifetime) {
  // The description takes colour before rotation, the reverse of this function's own order.
  return std::make_unique<CPrimitive>(WholeTextureDesc(position, halfWidth, halfHeight, color, rotation), layer, false, kUp,
                                      lifetime);
}

}  // namespace

CMagicSquare::CMagicSquare(const D3DXVECTOR3& position, uint32_t color, float spinRate, double duration,
                           float halfSize)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      duration(duration),
      position(position),
      half_size(halfSize),
      color(color),
      spin_rate(spinRate) {}

void CMagicSquare::SetPosition(const D3DXVECTOR3& value) { position = value; }
// Level 0 asks the square to finish and any other level takes that back, as long as Update has not
// ended it yet.
void CMagicSquare::SetAlive(int level) { finish_flag = level == 0; }

bool CMagicSquare::Update(double dt) {
  // Both conditions are needed, so the duration is a minimum: a square told to finish early stays
  // until it is over, and one not told to finish goes on past it.
  if (finish_flag && elapsed >= duration) return false;
  const uint64_t ticks = TickCount(elapsed, dt, 0.1);
  // A ring lives 0.5 seconds and one is laid every 0.1, so about five overlap at any time and look
  // like one lasting square.
  for (uint64_t i = 0; i < ticks; ++i) SpawnRing();
  return true;
}

void CMagicSquare::SpawnRing() {
  // A new ring starts at the angle the square has reached by now, so the turning carries on from
  // ring to ring.
  const float turn = static_cast<float>(elapsed) * spin_rate;
  CPrimitive* ring =
      RegisterWithTexture(FlatQuad(position + kAboveGround, half_size, half_size, turn, color, kGroundLayer, 0.5),
                          "s_ring0");
  if (ring == nullptr) return;
  // Over its own life a ring turns on by a further 0.2 times the spin rate. The sign of the rate
  // carries through, so a negative one turns the other way.
  ring->rotationTrack = {MotionLerp1, EaseLinear, {turn + 0.2f * spin_rate}, {}};
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.1f}, {0.7f}};
}

// The speed divides each interval and lifetime of the aura and so must be above 0; a higher speed
// makes the whole aura shorter and denser.
CSkill::CSkill(const D3DXVECTOR3& position, uint32_t color, double speed, float ringSize, float height)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(position),
      ring_size(ringSize),
      height(height),
      color(color),
      speed(speed) {}

CSkill::~CSkill() { DestroyEffectResources(held); }

void CSkill::SetPosition(const D3DXVECTOR3& value) { position = value; }
void CSkill::SetAlive(int level) { finish_flag = level == 0; }

bool CSkill::Update(double dt) {
  // Unlike CMagicSquare, the aura stops at once when told to finish, with no minimum time.
  if (finish_flag) return false;
  // At speed 1.2 a spark is due about every 0.017 seconds. Sparks come before the pulses, so the
  // last frame still gets its share.
  const uint64_t sparks = TickCount(elapsed, dt, 0.02 / speed);
  for (uint64_t i = 0; i < sparks; ++i) SpawnSpark();
  if (pulse_count < kPulseCount) {
    const uint64_t pulses = TickCount(elapsed, dt, 0.1 / speed);
    for (uint64_t i = 0; i < pulses; ++i) {
      SpawnPulse();
      // The fourth pulse ends the aura from inside the loop, so a long frame cannot make a fifth.
      // At speed 1 that comes after about 0.4 seconds, at 1.2 after about 0.33.
      if (++pulse_count == kPulseCount) return false;
    }
  }
  return true;
}

void CSkill::SpawnSpark() {
  const double lifetime = (0.4 + 0.2 * RandomUnit()) * 0.3 / speed;
  const float halfWidth = (0.02f + 0.04f * DrawAmount()) * ring_size;
  const float halfLength = (0.8f + 0.8f * DrawAmount()) * ring_size;
  const float spread = 0.7f + 0.2f * DrawAmount();
  const float angle = kFullTurn * DrawBelowOne();
  const D3DXVECTOR3 outward(std::cos(angle), 0.0f, std::sin(angle));
  const D3DXVECTOR3 from = position + outward * spread * ring_size;
  CPrimitive* spark = RegisterWithTexture(
      FlatQuad(from, halfWidth, halfLength, 0.0f, WithAlpha(color, 0x78), kGroundLayer, lifetime), "effect06");
  if (spark == nullptr) return;
  // The end lies in the same direction, 1.25 times as far out and raised, so the spark leans
  // outwards as it climbs.
  const D3DXVECTOR3 to =
      position + outward * 1.25f * spread * ring_size + D3DXVECTOR3(0.0f, (2.0f + DrawAmount()) * ring_size, 0.0f);
  spark->positionTrack = {MotionLerp3, EaseLinear, {to.x, to.y, to.z}, {}};
  spark->alphaTrack = {MotionEnvelope1, EaseLinear, {0.2f}, {0.8f}};
  const D3DXVECTOR3 flight = to - from;
  // The quad was made lying flat. Its axis now becomes the direction of flight, so that its long
  // side follows the path while it turns about that axis to the camera.
  D3DXVec3Normalize(&spark->axis, &flight);
  spark->alignToAxis = true;
  spark->faceCameraAroundAxis = true;
}

void CSkill::SpawnPulse() {
  const D3DXVECTOR3 centre = position + kAboveGround;
  const double lifetime = 0.3 / speed;
  SpawnPrimitiveQuickGrow("circle_18", centre, lifetime, 1.6f * ring_size, WithAlpha(color, 0x78), kGroundLayer);

  SEffectModelDesc desc;
  desc.position = centre;
  // Starts at 0.7 of the ring size and full height. The scale track below widens it to the ring
  // size while its height sinks to 0.
  desc.scale = D3DXVECTOR3(0.7f * ring_size, height, 0.7f * ring_size);
  desc.angle = kFullTurn * DrawAmount();
  desc.colourA = WithAlpha(color, 0x64);
  desc.colourB = WithAlpha(color, 0x64);
  const float window[4] = {0.0f, 0.0f, 3.0f, 1.0f};
  std::copy(std::begin(window), std::end(window), desc.window);
  auto cylinder = std::make_unique<CEffectModel>(desc, kGroundLayer, lifetime);
  // If the mesh cannot be made, the unique_ptr deletes the model on return, and the pulse consists
  // of the circle above alone.
  if (!cylinder->model.CreateCylinder(12, 1.5f, 1.0f)) return;
  CEffectModel* model = cylinder.release();  // the effect list owns it from here
  LoadEffectTexture(&model->texture, "effect09");
  // Overrides the 0x64 set in the description for one of the two colours, so the cylinder runs
  // from transparent to coloured.
  model->start.colourA = WithAlpha(color, 0);
  model->scaleTrack = {MotionLerp3, EaseLinear, {ring_size, 0.0f, ring_size}, {}};
  // A turn of pi / 20, or 9 degrees, over the cylinder's short life.
  model->angleTrack = {MotionLerp1, EaseLinear, {desc.angle + kPi / 20.0f}, {}};
  model->alphaTrack = {MotionEnvelope1, EaseSquare, {0.2f}, {0.6f}};
}

// Lays one ring that grows or shrinks evenly to its end size. The pointer is returned for further
// settings, as SpawnGroundRing does with the depth test, and is null if the ring could not be
// made.
CPrimitive* SpawnGroundCircle(const D3DXVECTOR3& position, double lifetime, float startHalfSize, float endHalfSize,
                              uint32_t color, int layer) {
  CPrimitive* ring = RegisterWithTexture(
      FlatQuad(position, startHalfSize, startHalfSize, 0.0f, color, layer, lifetime), "circle_18");
  if (ring == nullptr) return nullptr;
  ring->sizeTrack = {MotionLerp2, EaseLinear, {endHalfSize, endHalfSize}, {}};
  // With no fade-in the ring is at full strength from the start, then fades over the last 30
  // percent of its life.
  ring->alphaTrack = {MotionEnvelope1, EaseLinear, {0.0f}, {0.7f}};
  return ring;
}

bool SpawnGroundRing(const D3DXVECTOR3& position, double lifetime, float startHalfSize, float endHalfSize,
                     uint32_t color, int layer, bool depthFlag) {
  CPrimitive* ring = SpawnGroundCircle(position, lifetime, startHalfSize, endHalfSize, color, layer);
  if (ring == nullptr) return false;
  ring->depthTest = depthFlag;
  return true;
}

namespace {

void SpawnMagicSquarePair(const SEffectRequest& request) {
  // The wider ring is fainter, at alpha 0x28 against 0x50, and turns against the inner one.
  new CMagicSquare(request.position, 0x286464C8, -1.0f, 1.0, 1.3f * request.scale);
  new CMagicSquare(request.position, 0x506464C8, 1.0f, 1.0, request.scale);
}

CEffect* LaunchMagicSquareWithBalls(const SEffectRequest& request) {
  PlayArmSound(request.id, "ef805");
  SpawnMagicSquarePair(request);
  SpawnBallParticles(request.position, 0xC83232C8, request.scale, kGroundLayer, 0.0);
  SpawnBallParticles(request.position, 0xC86464C8, request.scale, kGroundLayer, 0.3);
  SpawnBallParticles(request.position, 0xC86464C8, request.scale, kGroundLayer, 0.6);
  return nullptr;
}

CEffect* LaunchMagicSquare(const SEffectRequest& request) {
  PlayArmSound(request.id, "ef805");
  SpawnMagicSquarePair(request);
  return nullptr;
}

void SpawnSkillAura(const SEffectRequest& request, uint32_t color, double speed) {
  // Scales below 3 are raised to 3, so a request of scale 1 gets a ring size of 3 and a cylinder
  // 12 high.
  const float ringSize = std::max(3.0f, request.scale);
  new CSkill(request.position, color, speed, ringSize, 4.0f * ringSize);
}

CEffect* LaunchColouredSkillAura(const SEffectRequest& request) {
  // Only the RGB of these colours shows, because CSkill sets its own alpha wherever it uses the
  // colour.
  constexpr uint32_t kColours[] = {0xC8C85032, 0xC86464C8, 0xA064FA14, 0xC8969632,
                                   0xC8643296, 0xC8C86432, 0xC86464C8};
  PlayArmSound(request.id, "ef802");
  SpawnSkillAura(request, PickVariant(request.variant, kColours, 0xC8FFFFFFu), 1.2);
  return nullptr;
}

CEffect* LaunchSkillAura(const SEffectRequest& request) {
  PlayArmSound(request.id, "ef107");
  // The alpha of 0 does not hide the aura, again because CSkill replaces it.
  SpawnSkillAura(request, 0x006464C8, 1.0);
  return nullptr;
}

}  // namespace

bool RegisterMagicSquareArms(CEffectArmTable& table) {
  bool registered = table.Register(9, LaunchMagicSquareWithBalls);
  // Each later id is tried even if one before it failed, and one failure makes the result false.
  registered = table.Register(513, LaunchMagicSquare) && registered;
  registered = table.Register(511, LaunchColouredSkillAura) && registered;
  registered = table.Register(512, LaunchSkillAura) && registered;
  return registered;
}

}  // namespace efEffect
