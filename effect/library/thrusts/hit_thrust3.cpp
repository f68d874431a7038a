/*
 * Plays a thrust by spawning short-lived cylinder models and flat flashes over 0.35 s. Update
 * compares elapsed with its value one step earlier to decide what is due: the pair of cones once,
 * rings and columns on their own periods. The cylinder spawners pick the warm or cool colours,
 * fill a description through ThrustModelDesc, add motion tracks and end with Place, which turns
 * the model to the shared direction. The pieces carry their own lifetimes, so those spawned near
 * the end outlast the controller.
 */
#include "effect/library/thrusts/hit_thrust3.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/common/tick_count.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "effect/resources/held_texture.h"

namespace efEffect {
namespace {

constexpr int kThrustPartLayer = 5;
constexpr double kConeAt = 0.005;
constexpr double kRingPeriod = 0.045;
constexpr double kColumnPeriod = 0.035;
constexpr double kThrustRun = 0.35;
// Compared with column_count, which runs over the whole life of the effect and is not reset each
// frame.
constexpr int kColumnLimit = 4;
constexpr float kConeTwist = 0.7853982f;  // pi / 4

// The alpha bytes of cone and ring do not reach the screen, because SetThrustBaseAlphas overwrites
// them; the alpha of flash is used as written. A column takes its base colour from cone and its
// gradient from column.
struct thrust_colours_t {
  uint32_t cone;
  float_color_t cone_bottom;
  uint32_t ring;
  float_color_t ring_bottom;
  float_color_t column;
  uint32_t flash;
};

constexpr float ThrustByte(int value) { return static_cast<float>(value) / 255.0f; }

constexpr thrust_colours_t kWarmThrust{0xFFFF6446,
                                 {ThrustByte(200), ThrustByte(50), ThrustByte(50), 0.0f},
                                 0x00C86432,
                                 {ThrustByte(255), ThrustByte(100), ThrustByte(70), 0.0f},
                                 {ThrustByte(200), ThrustByte(80), ThrustByte(50), 0.0f},
                                 0x64C89664};
constexpr thrust_colours_t kCoolThrust{0xFF87CDEB,
                                 {ThrustByte(50), ThrustByte(50), ThrustByte(200), 0.0f},
                                 0x006464C8,
                                 {ThrustByte(30), ThrustByte(145), ThrustByte(255), 0.0f},
                                 {ThrustByte(135), ThrustByte(205), ThrustByte(235), 0.0f},
                                 0x646464C8};

constexpr float_color_t kThrustWhite{1.0f, 1.0f, 1.0f, 0.0f};

// These are the starting values from which the tracks set later move to their targets, so a scale
// component of 0 here makes the piece grow from nothing along that axis.
SEffectModelDesc ThrustModelDesc(const D3DXVECTOR3& at, const D3DXVECTOR3& scale, float angle, uint32_t colour,
                           const float (&window)[4]) {
  SEffectModelDesc desc;
  desc.position = at;
  desc.scale = scale;
  desc.angle = angle;
  desc.colourA = colour;
  desc.colourB = colour;
  std::copy(std::begin(window), std::end(window), desc.window);
  return desc;
}

// Replaces the alpha and leaves the colour alone: 0x00C86432 with a top alpha of 150 becomes
// 0x96C86432. It has to follow the description, which gives both ends the same colour.
void SetThrustBaseAlphas(CEffectModel& model, uint8_t top, uint8_t bottom) {
  model.start.colourA = WithAlpha(model.start.colourA, top);
  model.start.colourB = WithAlpha(model.start.colourB, bottom);
}

}  // namespace

// Registration happens in the base constructor, so launchers create the effect with new and need
// not keep the pointer. No sound is played here; the launchers do that.
CHitThrust3::CHitThrust3(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, bool coolColors,
                         float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      direction(directionIn),
      size(sizeIn),
      cool_colors(coolColors) {
  for (const char* texture : {"ball_02", "explo_00", "circle_11", "effect06", "effect09"}) {
    HoldEffectTexture(held, texture);
  }
}

CHitThrust3::~CHitThrust3() { DestroyEffectResources(held); }

bool CHitThrust3::Update(double dt) {
  const double e = elapsed;
  // True on the one frame whose step crosses 0.005 s, which relies on elapsed already including
  // dt. With dt 0.016 the first frame has e = 0.016 and e - dt = 0, so the cones appear then and
  // not again.
  if (e >= kConeAt && e - dt < kConeAt) {
    const float first = DrawAmount();
    if (!SpawnCone(first * kConeTwist)) return false;
    // A separate draw with the opposite sign: the two cones twist against each other by different
    // amounts, each up to an eighth of a turn.
    const float second = DrawAmount();
    if (!SpawnCone(-second * kConeTwist)) return false;
  }
  // The clamp keeps f at 1 or below on a last frame that overshoots the run; SpawnRing takes the
  // square root of 1 - f.
  const float f = static_cast<float>(std::min(e / kThrustRun, 1.0));
  // A long frame can hold several ticks. Rings made in the same frame share f, so they start at
  // the same place and differ in their random angle.
  for (uint64_t tick = TickCount(e, dt, kRingPeriod); tick > 0; --tick) {
    if (!SpawnRing(f)) return false;
  }
  if (column_count < kColumnLimit) {
    for (uint64_t tick = TickCount(e, dt, kColumnPeriod); tick > 0; --tick) {
      if (!SpawnColumn()) return false;
      SpawnColumnFlash();
      ++column_count;
    }
  }
  return e < kThrustRun;
}

// Sets the orientation and nothing else; ownership has already passed at the release before each
// call.
void CHitThrust3::Place(CEffectModel& model) const {
  model.upAligned = true;
  model.axis = direction;
}

// The cone starts 2.25 behind the point and opens from zero width to 2 * size. Its length of 3 and
// its offset do not follow size, so a larger thrust gets wider cones, not longer ones.
bool CHitThrust3::SpawnCone(float turn) {
  const thrust_colours_t& colours = cool_colors ? kCoolThrust : kWarmThrust;
  const float window[4] = {0.0f, 0.01f, 2.0f, 1.0f};
  auto cone = std::make_unique<CEffectModel>(
      ThrustModelDesc(position - 2.25f * direction, D3DXVECTOR3(0.0f, 3.0f, 0.0f), 0.0f, colours.cone, window),
      kThrustPartLayer, 0.3);
  // Until the release the unique_ptr owns the model, so a failed mesh is destroyed here, and the
  // false ends the whole thrust through Update.
  if (!cone->model.CreateCylinder(16, 0.1f, 1.4f)) return false;
  CEffectModel* made = cone.release();  // the effect list owns it from here
  LoadEffectTexture(&made->texture, "effect06");
  made->scaleTrack = {MotionLerp3, EaseSqrt, {2.0f * size, 3.0f, 2.0f * size}, {}};
  made->angleTrack = {MotionLerp1, EaseLinear, {turn}, {}};
  made->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.4f}};
  made->model.SetColorGradient(kThrustWhite, colours.cone_bottom, EaseLinear);
  SetThrustBaseAlphas(*made, 100, 100);
  Place(*made);
  return true;
}

// f is the fraction of the run that has passed. It sets both how far out the ring starts and how
// wide it opens: with size 1 and f = 0.5 the ring stands 1.5 along the direction and widens to
// about 1.41.
bool CHitThrust3::SpawnRing(float f) {
  const thrust_colours_t& colours = cool_colors ? kCoolThrust : kWarmThrust;
  const float angle = kFullTurn * DrawBelowOne();
  const float window[4] = {0.0f, 0.01f, 6.0f, 1.0f};
  auto ring = std::make_unique<CEffectModel>(
      ThrustModelDesc(position + 3.0f * size * f * direction, D3DXVECTOR3(0.0f, 2.0f, 0.0f), angle, colours.ring, window),
      kThrustPartLayer, 0.225);
  if (!ring->model.CreateCylinder(20, 0.4f, 1.0f)) return false;
  CEffectModel* made = ring.release();  // the effect list owns it from here
  LoadEffectTexture(&made->texture, "effect06");
  // Reaches 0 at f = 1, so rings spawned later open less and the series tapers to a point.
  const float width = 2.0f * size * std::sqrt(1.0f - f);
  made->scaleTrack = {MotionLerp3, EaseSqrt, {width, 2.0f, width}, {}};
  made->alphaTrack = {MotionEnvelope1, EaseLinear, {0.35f}, {0.4f}};
  made->model.SetColorGradient(kThrustWhite, colours.ring_bottom, EaseLinear);
  SetThrustBaseAlphas(*made, 150, 100);
  Place(*made);
  return true;
}

// The width stays at size while the height grows from 0 to 6 * size, and the texture window moves
// to the whole texture over the same lifetime.
bool CHitThrust3::SpawnColumn() {
  const thrust_colours_t& colours = cool_colors ? kCoolThrust : kWarmThrust;
  const float angle = kFullTurn * DrawBelowOne();
  const float window[4] = {0.0f, 0.01f, 3.0f, 0.8f};
  auto column = std::make_unique<CEffectModel>(
      ThrustModelDesc(position, D3DXVECTOR3(size, 0.0f, size), angle, colours.cone, window), kThrustPartLayer, 0.2);
  if (!column->model.CreateCylinder(16, 1.0f, 1.0f)) return false;
  CEffectModel* made = column.release();  // the effect list owns it from here
  LoadEffectTexture(&made->texture, "effect01");
  made->scaleTrack = {MotionLerp3, EaseSqrt, {0.0f, 6.0f * size, 0.0f}, {}};
  made->windowTrack = {MotionLerp4, EaseSqrt, {0.0f, 0.0f, 1.0f, 1.0f}, {}};
  made->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.6f}};
  made->model.SetColorGradient(colours.column, colours.column, EaseLinear);
  SetThrustBaseAlphas(*made, 50, 100);
  Place(*made);
  return true;
}

void CHitThrust3::SpawnColumnFlash() {
  const thrust_colours_t& colours = cool_colors ? kCoolThrust : kWarmThrust;
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(position, 0.0f, 0.0f, colours.flash, 0.0f),
                                           kThrustPartLayer, true, direction, 0.4);
  CPrimitive* flash = RegisterWithTexture(std::move(made), "circle_11");
  // A flash that cannot be made is skipped and its column still counts, whereas a failed mesh
  // stops the thrust.
  if (flash == nullptr) return;
  flash->depthTest = false;
  SetSizeTrack(*flash, EaseSqrt, 1.3f * size, 1.3f * size);
  SetEnvelope(*flash, 0.2f, 0.3f);
}

}  // namespace efEffect
