/*
 * Runs a fountain of cones, rings, wind streaks and sparks that climbs along a direction, and
 * provides launchers for one fountain, a ring of them or a row. CSkillHit10 creates nothing in its
 * constructor; its Update counts the periods that passed in the step and spawns the parts due,
 * placing most by progress through a 0.35 s run. Launchers can therefore delay a fountain by
 * setting its age below zero after construction. A mesh that cannot be built ends the run, except
 * for the opening cones.
 */
#include "effect/library/hits/skill_hit_fountain.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effect/billboard/primitive.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/hits/hit_impact_extras.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/model/effect_model.h"
#include "effect/model/float_color.h"
#include "effect/motion.h"
#include "effect/resources/effect_texture.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr double kFountainDuration = 0.35;
constexpr double kOpeningAt = 0.01;
constexpr double kRingPeriod = 0.08;
constexpr double kWindPeriod = 0.015;
// Used in place of the wind period when several streaks fall into one update, so such streaks lie
// closer together than their timing would put them.
constexpr double kWindProgressStep = 0.01;
constexpr double kTubePeriod = 0.08;
constexpr double kTubesUntil = 0.3;
constexpr double kSparkPeriod = 0.045;
// Wider than the spark period, so spark bursts caught up in one update are spread further along
// the path.
constexpr double kSparkProgressStep = 0.08;
constexpr int kFountainPartLayer = 5;
constexpr float kFountainQuarterTurn = 0.7853982f;

// Whole periods between the two times, each truncated towards zero.
double FountainTicks(double from, double to, double period) {
  // Compares counts rather than keeping a timer: from 0.07 to 0.17 with period 0.08 the counts are
  // 0 and 2, so two parts are due. The maximum keeps a clock that runs backwards from giving a
  // negative count.
  return std::max(0.0, std::trunc(to / period) - std::trunc(from / period));
}

float_color_t FountainRgb(float r, float g, float b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// The fixed look of one kind of cone. The two alpha values replace the alpha byte of `colour` once
// the mesh is built, so changing that byte has no effect on a finished cone.
struct fountain_cone_t {
  uint32_t colour;
  float window[4];
  double lifetime;
  float topRadius;
  float bottomRadius;
  const char* texture;
  float_color_t gradientFrom;
  float_color_t gradientTo;
  uint32_t topAlpha;
  uint32_t bottomAlpha;
};

const fountain_cone_t kOpeningCone = {0x64C83232, {0.0f, 0.0f, 4.0f, 1.0f}, 0.42, 1.4f, 0.1f, "effect06",
                                  FountainRgb(200, 50, 50), FountainRgb(255, 255, 255), 100, 50};
const fountain_cone_t kRingCone = {0x641E91FF, {0.0f, 0.0f, 6.0f, 1.0f}, 0.37, 1.0f, 0.4f, "effect06",
                               FountainRgb(30, 145, 255), FountainRgb(255, 255, 255), 100, 150};
const fountain_cone_t kFootTube = {0x3287CDEB, {0.0f, 0.0f, 3.0f, 0.8f}, 0.29, 1.0f, 1.0f, "effect01",
                               FountainRgb(135, 205, 235), FountainRgb(200, 80, 50), 50, 100};

// A registered cone along `axis`; `built` says whether its mesh could be built.
std::unique_ptr<CEffectModel> SpawnFountainCone(const fountain_cone_t& look, const D3DXVECTOR3& at, const D3DXVECTOR3& scale, float angle,
                        const D3DXVECTOR3& axis, bool* built) {
  SEffectModelDesc desc;
  desc.position = at;
  desc.scale = scale;
  desc.angle = angle;
  desc.colourA = desc.colourB = look.colour;
  std::copy(look.window, look.window + 4, desc.window);
  auto cone = std::make_unique<CEffectModel>(desc, kFountainPartLayer, look.lifetime);
  cone->upAligned = true;
  cone->axis = axis;
  *built = cone->model.CreateCylinder(16, look.topRadius, look.bottomRadius);
  // Returns the cone without texture or gradient and leaves the choice to the caller: rings and
  // foot tubes let it be destroyed, while the opening cones keep it.
  if (!*built) return cone;
  LoadEffectTexture(&cone->texture, look.texture);
  cone->model.SetColorGradient(look.gradientFrom, look.gradientTo, EaseLinear);
  // The alpha moves into the top byte with the colour bits kept: 100 becomes 0x64000000.
  cone->start.colourA = (cone->start.colourA & 0x00FFFFFFu) | (look.topAlpha << 24);
  cone->start.colourB = (cone->start.colourB & 0x00FFFFFFu) | (look.bottomAlpha << 24);
  return cone;
}

CPrimitive* SpawnFountainQuad(const char* texture, const D3DXVECTOR3& at, const D3DXVECTOR3& axis, uint32_t colour,
                          float rotation, double lifetime) {
  // Starts at zero size, so a caller has to give it a size track before it shows. A null result is
  // treated by the callers as a missing detail and not as a failure.
  auto made = std::make_unique<CPrimitive>(WholeTextureDesc(at, 0.0f, 0.0f, colour, rotation), kFountainPartLayer, true, axis,
                                           lifetime);
  return RegisterWithTexture(std::move(made), texture);
}

}  // namespace

CSkillHit10::CSkillHit10(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, bool withSounds,
                         float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      direction(directionIn),
      reach(12.0f * sizeIn),
      size(sizeIn),
      with_sounds(withSounds) {}

D3DXVECTOR3 CSkillHit10::Reached(double progress) const {
  // Covers up to 0.9 of the reach: with size 1 and progress 0.5 the point lies 5.4 along the
  // direction. The direction is not normalised, so its length scales the climb.
  return position + (0.9f * static_cast<float>(progress) * reach) * direction;
}

bool CSkillHit10::Update(double dt) {
  const double e = elapsed;
  const double e0 = e - dt;
  // Gives the progress of the n-th part counted from the start of this step: a start of 0.07 with
  // n = 1 and step 0.08 gives 0.15 / 0.35, about 0.43. The cap at 1 matters because
  // SpawnRisingRing and SpawnWindStreak take the square root of 1 minus progress.
  const auto progress = [e0](double n, double step) { return std::min(kFountainDuration, e0 + n * step) / kFountainDuration; };
  // True for the single update that crosses 0.01 s, so the cones and sounds come once.
  if (e >= kOpeningAt && e0 < kOpeningAt) SpawnOpeningCones();
  const double rings = FountainTicks(e0, e, kRingPeriod);
  for (double n = 0.0; n < rings; n += 1.0) {
    if (!SpawnRisingRing(progress(n, kRingPeriod))) return false;
  }
  const double winds = FountainTicks(e0, e, kWindPeriod);
  for (double n = 0.0; n < winds; n += 1.0) SpawnWindStreak(progress(n, kWindProgressStep));
  // Tests the end of the step, so a long update that passes 0.3 s makes no tubes at all. For a run
  // that starts at zero, tubes fall due at 0.08, 0.16 and 0.24 s.
  if (e < kTubesUntil) {
    const double tubes = FountainTicks(e0, e, kTubePeriod);
    for (double n = 0.0; n < tubes; n += 1.0) {
      if (!SpawnFootTube()) return false;
    }
  }
  const double sparks = FountainTicks(e0, e, kSparkPeriod);
  for (double n = 0.0; n < sparks; n += 1.0) SpawnSparks(progress(n, kSparkProgressStep));
  // Decided last, so the parts due in the final step are still made.
  return e < kFountainDuration;
}

void CSkillHit10::SpawnOpeningCones() {
  // The distance of 0.8 is fixed and does not grow with the size.
  const D3DXVECTOR3 at = position + 0.8f * direction;
  for (const float side : {1.0f, -1.0f}) {
    bool built = false;
    // Without its mesh the cone stays, drawing nothing.
    CEffectModel* cone =
        SpawnFountainCone(kOpeningCone, at, D3DXVECTOR3(0.0f, -2.0f, 0.0f), 0.0f, direction, &built).release();
    // Drawn before the mesh check, so the random sequence advances equally whether or not the cone
    // was built. The sign makes the pair twist in opposite directions, by at most an eighth of a
    // turn: a draw of 0.5 gives about 0.39 radians.
    const float turn = side * DrawBelowOne() * kFountainQuarterTurn;
    if (!built) continue;
    cone->scaleTrack = {MotionLerp3, EaseSqrt, {reach, -2.0f, reach}, {}};
    cone->angleTrack = {MotionLerp1, EaseLinear, {turn}, {}};
    cone->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.4f}};
  }
  // Launchers that start many fountains can pass false to keep the five sounds from piling up.
  if (!with_sounds) return;
  for (const char* sound : {"se910", "se911", "ef060", "ef073", "ef704"}) PlayEffectSound(sound, 100);
}

bool CSkillHit10::SpawnRisingRing(double progress) {
  // Narrows the rings as they climb, slowly at first and then quickly: progress 0.75 still leaves
  // half the width.
  const float g = std::sqrt(1.0f - static_cast<float>(progress));
  const D3DXVECTOR3 at = Reached(progress);
  bool built = false;
  std::unique_ptr<CEffectModel> made =
      SpawnFountainCone(kRingCone, at, D3DXVECTOR3(0.0f, -1.0f, 0.0f), kFullTurn * DrawBelowOne(), direction, &built);
  if (!built) return false;
  CEffectModel* cone = made.release();
  cone->scaleTrack = {MotionLerp3, EaseSqrt, {g * reach, -1.0f, g * reach}, {}};
  cone->alphaTrack = {MotionEnvelope1, EaseLinear, {0.35f}, {0.4f}};
  CPrimitive* ring = SpawnFountainQuad("circle_11", at - 0.2f * size * direction, direction, 0xC83232C8, 0.0f, 0.37);
  // The flat ring is decoration, so its absence still counts as success; false is kept for a
  // failed mesh.
  if (ring == nullptr) return true;
  // Comes to 0.6 of the cone's radius, since the reach is 12 times the size.
  SetSizeTrack(*ring, EaseSqrt, 7.2f * g * size, 7.2f * g * size);
  SetEnvelope(*ring, 0.35f, 0.4f);
  return true;
}

void CSkillHit10::SpawnWindStreak(double progress) {
  const float rotation = kFullTurn * DrawBelowOne();
  // Gives an alpha from 100 to 149, which is shifted above the colour bits below.
  const uint32_t alpha = 100u + velkor::random_u32() % 50u;
  // Later streaks live more briefly: progress 0.75 with a draw of 0.5 gives 0.5 * 0.65 = 0.325 s,
  // and progress 1 gives zero.
  const double lifetime = std::sqrt(1.0 - progress) * (0.3 + 0.7 * DrawBelowOne());
  CPrimitive* wind = SpawnFountainQuad("wind_00", Reached(progress), direction, (alpha << 24) | 0xC83232u, rotation,
                                   lifetime);
  if (wind == nullptr) return;
  SetSizeTrack(*wind, EaseSqrt, 0.75f * reach, 0.75f * reach);
  SetEnvelope(*wind, 0.2f, 0.45f);
}

bool CSkillHit10::SpawnFootTube() {
  const float wide = 0.35f * reach;
  bool built = false;
  std::unique_ptr<CEffectModel> made =
      SpawnFountainCone(kFootTube, position, D3DXVECTOR3(wide, 0.0f, wide), kFullTurn * DrawBelowOne(), direction, &built);
  if (!built) return false;
  CEffectModel* tube = made.release();
  // The tube starts flat at 0.35 of the reach and narrows to nothing while it stretches to twice
  // the reach. It stays at the foot and does not climb with the progress.
  tube->scaleTrack = {MotionLerp3, EaseSqrt, {0.0f, 2.0f * reach, 0.0f}, {}};
  tube->windowTrack = {MotionLerp4, EaseSqrt, {0.0f, 0.0f, 1.0f, 1.0f}, {}};
  tube->alphaTrack = {MotionEnvelope1, EaseLinear, {0.3f}, {0.6f}};
  CPrimitive* ring = SpawnFountainQuad("Circle_11", position, direction, 0x64C89664, 0.0f, 0.29);
  if (ring == nullptr) return true;
  SetSizeTrack(*ring, EaseSqrt, 0.4f * reach, 0.4f * reach);
  SetEnvelope(*ring, 0.2f, 0.3f);
  return true;
}

void CSkillHit10::SpawnSparks(double progress) {
  // The eight sparks of a burst share one origin and differ in their lifetime and half size.
  const D3DXVECTOR3 at = Reached(progress);
  for (int i = 0; i < 8; ++i) {
    const double lifetime = 0.2 + 0.15 * DrawBelowOne();
    const float half = 0.25f + 0.1f * DrawBelowOne();
    SpawnBallSpark(at, 0xFFC86432, lifetime, 0.5f * reach, half, true);
  }
}

void SpawnSkillHitFountain(const D3DXVECTOR3& position, float size, double delay) {
  // Two rings 0.08 s apart, held back by the same delay as the fountain so that they start
  // together.
  for (const double late : {delay, delay + 0.08}) {
    if (CPrimitive* ring = SpawnPrimitive("circle_04", position, 0.4, 2.0f * size, 0x64FFFFFF, nullptr)) {
      DelayParticle(*ring, late);
    }
  }
  // A tenth of the size goes in, so the fountain's reach is 1.2 times `size`: a size of 10 reaches
  // 12.
  auto* fountain = std::make_unique<CSkillHit10>(position, D3DXVECTOR3(0.0f, 1.0f, 0.0f), true, 0.1f * size).release();
  fountain->elapsed = -delay;
}

// Two rings 0.08 s apart and a third, twice as wide, that starts without delay.
void SpawnFountainGroundRings(const D3DXVECTOR3& position, float size) {
  for (const double late : {0.0, 0.08}) {
    if (CPrimitive* ring = SpawnPrimitive("circle_11", position, 0.4, 2.0f * size, 0x64C86432, nullptr)) {
      DelayParticle(*ring, late);
    }
  }
  SpawnPrimitive("circle_04", position, 0.4, 4.0f * size, 0x64FFFFFF, nullptr);
}

void SpawnSkillHitFountainRing(const D3DXVECTOR3& position, float size) {
  for (int m = 0; m < 6; ++m) {
    // Places six fountains 60 degrees apart on a circle of radius `size`.
    const float a = static_cast<float>(m) * D3DX_PI / 3.0f;
    SpawnSkillHitFountain(position + D3DXVECTOR3(size * std::cos(a), 0.0f, size * std::sin(a)), 0.7f * size, 0.3);
  }
  // The centre starts at once and the circle follows after 0.3 s. The seven fountains are made
  // with sounds on, so their own sets play as well as the ones below.
  SpawnSkillHitFountain(position, size, 0.0);
  PlayEffectSound("ef933", 100);
  // The 0.3 matches the delay of the outer fountains; change both together.
  for (const char* sound : {"ef933", "ef073", "ef704"}) PlayEffectSound(sound, 100, 0.3);
  SpawnFountainGroundRings(position, size);
}

void SpawnSkillHitFountainRow(const D3DXVECTOR3& position, float size) {
  SpawnSkillHitFountain(position, size, 0.0);
  const float shares[] = {0.8f, 0.7f, 0.6f};
  for (int m = 1; m <= 3; ++m) {
    // The spacing is a fixed 5 along x, giving 5, 10 and 15 on both sides whatever the size.
    const D3DXVECTOR3 offset(5.0f * static_cast<float>(m), 0.0f, 0.0f);
    for (const D3DXVECTOR3& at : {position + offset, position - offset}) {
      // Built directly, so the side fountains lack the "circle_04" rings of the centre one, and
      // only the nearest pair has sounds. With size 10 the second pair gets 0.7, a reach of 8.4.
      auto* fountain = std::make_unique<CSkillHit10>(at, D3DXVECTOR3(0.0f, 1.0f, 0.0f), m == 1,
                                                     0.1f * size * shares[m - 1])
                           .release();
      // The pairs start 0.15, 0.30 and 0.45 s after the centre, so the row spreads outwards.
      fountain->elapsed = -0.15 * m;
    }
  }
  PlayEffectSound("ef933", 100);
}

}  // namespace efEffect
