/*
 * Spawns groups of ice crystals that grow, shatter and are dressed with swirls, glows and
 * sparkles. Callers fill a recipe and GrowRecipeCrystal turns it into a model with motion tracks
 * and a shatter callback; CrystalSwirls and GlowSet add the decoration. The clusters, the rain and
 * the ball are set up within one call and schedule their later sounds by delay. CIce instead works
 * over time: Update turns elapsed time into steps, Step plants a row across three lanes, and rows
 * planted later live shorter so that the whole march breaks at one moment.
 */
#include "effect/library/ice/ice_crystals.h"

#include <cmath>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/billboard/primitive.h"
#include "effect/effect_random.h"
#include "effect/effect_globals.h"
#include "effect/effect_sound.h"
#include "effect/library/common/controller_layer.h"
#include "effect/library/common/direction_from_angles.h"
#include "effect/library/ice/glaciation.h"
#include "effect/library/ice/ice_model.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/library/spawners/puff_spawners.h"
#include "effect/library/thunder/thunder.h"
#include "effect/motion.h"
#include "effect/resources/held_texture.h"

namespace efEffect {
namespace {

constexpr float kQuarterTurn = 0.7853982f;
constexpr uint32_t kClusterSwirl = 0xC8FFFFFF;
constexpr double kMarchLife = 0.8;
constexpr double kStepPeriod = 0.01;

// The tilt table's x and z (y is 0).
constexpr float kTilts[4][2] = {{0.0f, 1.0f}, {0.0f, -1.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}};
constexpr float kLaneFactors[3] = {0.0f, 1.0f, -1.0f};
constexpr int32_t kMostClusterCrystals = 9;
// Cluster offsets in units of 1.3 scale, and each crystal's height factor.
constexpr float kClusterOffsets[kMostClusterCrystals][2] = {
    {0.0f, 0.0f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {0.0f, 0.8f}, {0.0f, -0.8f}, {0.8f, 0.0f}, {-0.8f, 0.0f}};
constexpr float kClusterHeights[kMostClusterCrystals] = {1.3f, 1.0f, 1.0f, 1.0f, 1.0f, 0.8f, 0.8f, 0.8f, 0.8f};

float AngleDraw() { return kFullTurn * DrawAmount(); }

// target, axis and landing are borrowed, and null switches the feature off. GrowRecipeCrystal
// copies their values out, so they need to live just until it returns and may point at the
// caller's locals.
struct crystal_recipe_t {
  D3DXVECTOR3 at;
  double life;
  D3DXVECTOR3 startScale;
  uint32_t slices;
  uint32_t rows = 2;
  int bottomAlpha = -240;
  float windowRight = 2.0f;
  bool drift = true;
  uint32_t shards = 0;
  const D3DXVECTOR3* target = nullptr;   // the scale it grows to
  const D3DXVECTOR3* axis = nullptr;     // normalised here
  const D3DXVECTOR3* landing = nullptr;  // where it falls to
  float angle = 0.0f;
};

CEffectModel* GrowRecipeCrystal(const crystal_recipe_t& recipe) {
  SEffectModelDesc desc = IceCrystalDesc(recipe.at, recipe.startScale, recipe.windowRight);
  desc.angle = recipe.angle;
  // Copied out because the callback runs when the crystal ends, after the caller's recipe is gone;
  // capturing the recipe by reference would dangle.
  const uint32_t shards = recipe.shards;
  CEffectModel* crystal =
      MakeIceCrystal(desc, recipe.life, recipe.slices, recipe.rows, recipe.bottomAlpha,
                     [shards](CEffectModel& model) { return ShatterIceCrystal(model, shards); });
  if (crystal == nullptr) return nullptr;
  if (recipe.target != nullptr) {
    crystal->scaleTrack = {MotionLerp3, EaseQuickRise, {recipe.target->x, recipe.target->y, recipe.target->z}, {}};
  }
  if (recipe.drift) {
    const float u = DrawAmount();
    SetIceWindowDrift(*crystal, u, DrawAmount());
  }
  if (recipe.axis != nullptr) {
    D3DXVec3Normalize(&crystal->axis, recipe.axis);
    crystal->upAligned = true;
  }
  if (recipe.landing != nullptr) {
    crystal->positionTrack = {MotionLerp3, EaseDropHalf, {recipe.landing->x, recipe.landing->y, recipe.landing->z}, {}};
  }
  return crystal;
}

void CrystalSwirls(const D3DXVECTOR3& at, float width, uint32_t colour, double delay) {
  for (int i = 0; i < 2; ++i) {
    const double life = 0.7 + 0.2 * RandomUnit();
    const float v = width * (0.8f + 0.4f * DrawAmount());
    CPrimitive* outer = SpawnWindParticle(at, colour, life, 0.4f * v, v, 2);
    CPrimitive* inner = SpawnWindParticle(at, colour, life, 0.2f * v, 0.7f * v, 2);
    if (delay == 0.0) continue;
    if (outer != nullptr) outer->elapsed = -delay;
    if (inner != nullptr) inner->elapsed = -delay;
  }
}

// The glows take the delay as a negative elapsed time, the sparkle as an argument. The sparkle's
// life is drawn separately, so it can outlast the crystal.
void GlowSet(const D3DXVECTOR3& q, float halfSize, float height, double life, double delay, float sparkleFactor) {
  if (CBillboard* glow = SpawnIceGlow(q, 1.2f * halfSize, 0x406464C8, life)) glow->elapsed = -delay;
  for (uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
    const D3DXVECTOR3 at(q.x, q.y + DrawAmount() * height, q.z);
    if (CBillboard* glint = SpawnIceGlow(at, 0.8f * halfSize, colour, life)) glint->elapsed = -delay;
  }
  const D3DXVECTOR3 at(q.x, q.y + DrawAmount() * height, q.z);
  const double sparkleLife = 1.5 + 0.7 * RandomUnit();
  SpawnCrossSparkle(at, kIceSparkleColour, sparkleLife, (4.0f + 4.0f * DrawAmount()) * sparkleFactor, kQuarterTurn,
                    delay);
}

// A unit direction of two fresh angle draws, the pitch first.
D3DXVECTOR3 DrawDirection() {
  const float pitch = AngleDraw();
  return DirectionFromAngles(AngleDraw(), pitch);
}

}  // namespace

// The pieces meet without a jump: t = 0.25 gives 0.25, and t = 0.5 would give 4 x 0.25 = 1. The
// flat second half keeps a dropped crystal on the ground until it breaks.
float EaseDropHalf(double t) { return t < 0.5 ? static_cast<float>(4.0 * t * t) : 1.0f; }

// side is the direction turned a quarter about the vertical: (0, 0, 1) gives (1, 0, 0). As y is
// copied unchanged, the two are perpendicular for a direction with y = 0, which is what LaunchIce
// passes.
CIce::CIce(const D3DXVECTOR3& positionIn, const D3DXVECTOR3& directionIn, float spacingIn, float sizeIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      direction(directionIn),
      side(directionIn.z, directionIn.y, -directionIn.x),
      size(sizeIn),
      spacing(spacingIn) {
  HoldEffectTexture(held, "ice_00");
  HoldEffectTexture(held, "cross_00");
  HoldEffectTexture(held, "wind_00");
  PlayEffectSound("ef376", 100);
  PlayEffectSound("ef051", 100);
}

CIce::~CIce() { DestroyEffectResources(held); }

bool CIce::Update(double dt) {
  if (step < kStepCount) {
    // Counts the 0.01 s marks passed during this frame, whatever the frame rate: elapsed 0.035
    // with dt 0.02 gives 3 - 1 = 2 steps. elapsed must already include dt.
    const double due = std::floor(elapsed / kStepPeriod) - std::floor((elapsed - dt) / kStepPeriod);
    // Written as a negation so that a NaN count also leaves here.
    if (!(due >= 1.0)) return true;
    // The cap on step matters after a long frame: dt 0.5 passes about 50 marks, but the march ends
    // at six rows.
    for (double made = 0.0; made < due && step < kStepCount; made += 1.0) Step();
  }
  if (step == kStepCount && elapsed >= kMarchLife) {
    PlayEffectSound("ef095", 100);
    PlayEffectSound("ef376", 100);
    if (size >= 0.5f) PlayEffectSound("ef806", 100);
    if (size >= 0.7f) PlayEffectSound("ef803", 100);
    return false;
  }
  return true;
}

void CIce::Step() {
  // Raised first, so the first row stands one spacing ahead of position and the sixth six spacings
  // ahead.
  ++step;
  const D3DXVECTOR3 base = position + direction * (static_cast<float>(step) * spacing);
  const float height = 24.0f * size;
  for (float factor : kLaneFactors) {
    const D3DXVECTOR3 lane = base + side * (factor * spacing);
    // What is left until 0.8 s, so a row planted at 0.05 s lives 0.75 s and breaks together with
    // the first.
    const double life = kMarchLife - elapsed;
    const float h = 4.0f * size * (0.9f + 0.2f * DrawAmount());
    const D3DXVECTOR3 target(h, height, h);
    for (int j = 0; j < 4; ++j) {
      D3DXVECTOR3 at = lane;
      D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
      // The first crystal stands upright on the lane; the other three are moved 0.7 out and lean
      // the same way, 2 to 5 or about 22 degrees.
      if (j > 0) {
        const D3DXVECTOR3 d(kTilts[tilt_index % 4][0], 0.0f, kTilts[tilt_index % 4][1]);
        // Carries on over lanes and steps instead of restarting: the first lane takes table
        // entries 0, 1, 2 and the next 3, 0, 1, so neighbouring lanes lean differently.
        ++tilt_index;
        at += 0.7f * d;
        axis = D3DXVECTOR3(2.0f * d.x, 5.0f, 2.0f * d.z);
      }
      crystal_recipe_t recipe{at, life, D3DXVECTOR3(h, 0.0f, h), DrawCrystalSlices()};
      recipe.shards = ShardCountOf(17.0f * size);
      recipe.target = &target;
      recipe.axis = &axis;
      GrowRecipeCrystal(recipe);
      CrystalSwirls(at, 7.0f * size, 0xA0FFFFFF, 0.0);
    }
    GlowSet(lane, h, height, life, 0.0, size);
  }
}

void LaunchIce(const D3DXVECTOR3& position, float facing, float size, float spacing) {
  // The constructor takes spacing before size, the reverse of this function; both are floats, so a
  // swap would compile unnoticed.
  new CIce(position, D3DXVECTOR3(std::sin(facing), 0.0f, std::cos(facing)), spacing, size);
}

void SpawnIceCluster(const D3DXVECTOR3& position, int32_t count, float scale, bool loud) {
  const float s = scale / 6.0f;
  const float w = 1.3f * scale;
  // A count above 9 is cut to the length of the tables; 0 or less grows no crystals, yet the
  // sounds below still play.
  const int32_t crystals = count < kMostClusterCrystals ? count : kMostClusterCrystals;
  for (int32_t i = 0; i < crystals; ++i) {
    const double life = 0.8 - 0.01 * i;
    const float h = 4.0f * s * (0.9f + 0.2f * DrawAmount());
    const float height = 24.0f * s * kClusterHeights[i];
    const D3DXVECTOR3 offset(kClusterOffsets[i][0] * w, 0.0f, kClusterOffsets[i][1] * w);
    const D3DXVECTOR3 at = position + offset;
    const D3DXVECTOR3 target(h, height, h);
    // The fixed 14 makes wide clusters lean more: the outermost offset is 6.24 at scale 6, about
    // 24 degrees, and 3.12 at scale 3, about 13.
    const D3DXVECTOR3 axis = offset + D3DXVECTOR3(0.0f, 14.0f, 0.0f);
    crystal_recipe_t recipe{at, life, D3DXVECTOR3(h, 0.0f, h), DrawCrystalSlices()};
    recipe.shards = ShardCountOf(17.0f * s);
    recipe.target = &target;
    recipe.axis = &axis;
    GrowRecipeCrystal(recipe);
    CrystalSwirls(at, 9.0f * s, kClusterSwirl, 0.0);
    GlowSet(at, h, height, life, 0.0, s);
  }
  PlayEffectSound("ef376", 100);
  PlayEffectSound("ef051", 100);
  PlayEffectSound("ef095", 100, 0.8);
  PlayEffectSound("ef376", 100, 0.8);
  if (loud) PlayEffectSound("ef806", 100, 0.8);
}

void SpawnFallingIceCluster(const D3DXVECTOR3& position, float scale, bool loud) {
  const float s = scale / 6.0f;
  for (int i = 0; i < 5; ++i) {
    const double life = 1.6 - 0.1 * i;
    D3DXVECTOR3 landing = position;
    if (i > 0) {
      const float z = (2.0f * DrawAmount() - 1.0f) * scale;
      const float sign = i % 2 == 0 ? 1.0f : -1.0f;
      landing += D3DXVECTOR3(sign * (0.7f + 0.5f * DrawAmount()) * scale, 0.0f, z);
    }
    const float f = i == 0 ? 1.4f : 0.8f;
    const float h = 4.0f * s * (0.9f + 0.2f * DrawAmount()) * f;
    const float height = 12.0f * s * f;
    const float drop = i == 0 ? 20.0f : 14.0f + 4.0f * DrawAmount();
    const D3DXVECTOR3 target(h, height, h);
    const D3DXVECTOR3 start(landing.x, landing.y + drop, landing.z);
    crystal_recipe_t recipe{start, life, D3DXVECTOR3(0.0f, AngleDraw(), 0.0f), 5};
    // Equal to the 255 at the tip, so these crystals show all over instead of fading towards the
    // bottom.
    recipe.bottomAlpha = 255;
    recipe.shards = ShardCountOf(17.0f * s);
    recipe.target = &target;
    recipe.landing = &landing;
    GrowRecipeCrystal(recipe);
    // EaseDropHalf ends the drop at half the life, 0.8 s for the centre crystal and 0.6 s for the
    // last, so the swirls and glows wait that long and start at the impact.
    CrystalSwirls(landing, 9.0f * s, kClusterSwirl, 0.5 * life);
    GlowSet(landing, h, height, life, 0.5 * life, s);
  }
  PlayEffectSound("ef376", 100, 0.55);
  PlayEffectSound("ef051", 100, 0.55);
  PlayEffectSound("ef095", 100, 1.1);
  PlayEffectSound("ef376", 100, 1.1);
  if (loud) PlayEffectSound("ef806", 100, 1.1);
}

void LaunchIceRain(const D3DXVECTOR3& position, float scale) {
  for (int i = 0; i < 24; ++i) {
    const float a = AngleDraw();
    // The square root spreads the points evenly over the disc: a draw of 0.25 gives half the
    // radius, and half the radius encloses a quarter of the area.
    const float r = 18.0f * scale * std::sqrt(DrawAmount());
    SpawnFallingIceCluster(position + D3DXVECTOR3(r * std::cos(a), 0.0f, r * std::sin(a)), 2.0f * scale, false);
  }
  new CGlaciation(position, 1.3, 1.0, 1.3f * scale);
}

void SpawnIceBall(const D3DXVECTOR3& position, float scale) {
  for (int ball = 0; ball < 2; ++ball) {
    crystal_recipe_t recipe{position, 1.0, D3DXVECTOR3(0.0f, 0.0f, 0.0f), 5};
    recipe.rows = 5;
    recipe.bottomAlpha = 255;
    recipe.windowRight = 3.0f;
    recipe.drift = false;
    recipe.shards = ShardCountOf(2.0f * scale);
    recipe.angle = AngleDraw();
    if (CEffectModel* crystal = GrowRecipeCrystal(recipe)) {
      // Set here rather than through recipe.target, so the sizes are drawn after the model exists.
      // One factor serves x and z, which keeps the ball's width and depth equal.
      const float across = scale * (0.9f + 0.2f * DrawAmount());
      const float up = scale * (0.9f + 0.2f * DrawAmount());
      crystal->scaleTrack = {MotionLerp3, EaseQuickRise, {across, up, across}, {}};
    }
    for (uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
      const D3DXVECTOR3 d = DrawDirection();
      const float r = scale * std::sqrt(DrawAmount());
      if (CBillboard* glow = SpawnIceGlow(position + r * d, 0.5f * scale, colour, 1.3)) glow->elapsed = -0.1;
    }
    for (int i = 0; i < 2; ++i) {
      const D3DXVECTOR3 d = DrawDirection();
      const float r = 1.5f * scale * std::sqrt(DrawAmount());
      SpawnCrossSparkle(position + r * d, kIceSparkleColour, 1.3, (0.5f + 0.5f * DrawAmount()) * scale, kQuarterTurn,
                        0.1);
    }
  }
  PlayEffectSound("ef051", 100, 0.1);
  PlayEffectSound("ef095", 100, 1.0);
}

}  // namespace efEffect
