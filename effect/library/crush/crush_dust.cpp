/*
 * Composes one puff from independent particles, and a grid of puffs from repeated calls. Each
 * piece is registered first and then given its depth test and start time, which is how a puff is
 * delayed or started part-way. Nothing is kept here afterwards: the pieces run on their own
 * tracks.
 */
#include "effect/library/crush/crush_dust.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "effect/billboard/billboard.h"
#include "effect/effect_random.h"
#include "effect/library/spawners/billboard_spawners.h"
#include "effect/library/spawners/burst_particle.h"
#include "effect/library/spawners/particle_making.h"
#include "effect/motion.h"
#include "vlib/random/random_engine.h"

namespace efEffect {
namespace {

constexpr int kCrushDustLayer = 5;
constexpr int kCrushDustGrains = 8;

struct dust_colours_t {
  uint32_t column;
  uint32_t innerRing;
  uint32_t outerRing;
  uint32_t grainRgb;
};

constexpr dust_colours_t kRedDust = {0x64C83232, 0xFFC85032, 0x64C85032, 0xC83232};
constexpr dust_colours_t kOrangeDust = {0x64C86432, 0xFFC89664, 0x64C89664, 0xC86432};

// A template because it serves both the billboards made here and whatever type the ring spawner
// returns. Null is accepted, so a refused piece needs no test at the ring calls.
template <class Particle>
void PlaceDustPiece(Particle* particle, bool depthTest, double startElapsed) {
  if (particle == nullptr) return;
  particle->depthTest = depthTest;
  particle->elapsed = startElapsed;
}

void SpawnDustColumn(const D3DXVECTOR3& position, float size, float height, uint32_t colour, double lifetime,
                     bool depthTest, double startElapsed) {
  // Starts with no height at all; the size track further down is what makes the column grow.
  SBillboardDesc desc = WholeTextureDesc(position, 2.0f * size, 0.0f, colour, 0.0f);
  desc.pivotX = 0.0f;
  desc.pivotY = 1.0f;
  CBillboard* column = RegisterWithTexture(std::make_unique<CBillboard>(desc, kCrushDustLayer, lifetime), "ball_05");
  if (column == nullptr) return;
  SetSizeTrack(*column, EaseRoot4, 0.0f, height);
  SetEnvelope(*column, 0.0f, 0.7f);
  PlaceDustPiece(column, depthTest, startElapsed);
}

void SpawnDustGrain(const D3DXVECTOR3& position, float size, float height, uint32_t rgb, bool depthTest,
                    double startElapsed) {
  // The grain measures between 0.1 and 0.5 times the puff's size, drawn once for both sides so it
  // stays square.
  const float k = (DrawAmount() * 0.4f + 0.1f) * size;
  const uint32_t alpha = velkor::random_u32() % 115u + 140u;
  const double life = 0.8 + 0.4 * RandomUnit();
  CBillboard* grain = RegisterWithTexture(
      std::make_unique<CBillboard>(WholeTextureDesc(position, k, k, (alpha << 24) | rgb, 0.0f), kCrushDustLayer, life),
      "ball_02");
  if (grain == nullptr) return;
  const D3DXVECTOR3 v = RandomUnitVector();
  const float m = 5.0f - 4.0f * DrawAmount();
  const float r = (DrawAmount() + 1.0f) * height / 18.0f;
  // Between 20 and 40 for a height of 18, and half that for a height of 9. The m times v.y added
  // below is not scaled by height, so under a height of 4.5 a grain can also set off downwards.
  const float up = (DrawAmount() * 20.0f + 20.0f) * height / 18.0f;
  grain->positionTrack = {MotionBallistic3, EaseLinear, {m * v.x * r, up + m * v.y, m * v.z * r}, {0.0f, -10.0f, 0.0f}};
  SetEnvelope(*grain, 0.0f, 0.7f);
  PlaceDustPiece(grain, depthTest, startElapsed);
}

}  // namespace

bool SpawnCrushDust(const D3DXVECTOR3& position, bool depthTest, float size, float height, bool red, double lifetime,
                    double startElapsed) {
  const dust_colours_t& colours = red ? kRedDust : kOrangeDust;
  SpawnDustColumn(position, size, height, colours.column, lifetime, depthTest, startElapsed);
  // The rings outlast the column by a fifth and a tenth: a lifetime of 0.3 gives them 0.36 and
  // 0.33. The grains draw their own life and ignore this one.
  PlaceDustPiece(
      SpawnPrimitiveQuickGrow("circle_02", position, 1.2 * lifetime, 1.7f * size, colours.innerRing, kCrushDustLayer),
      depthTest, startElapsed);
  for (int i = 0; i < kCrushDustGrains; ++i) {
    SpawnDustGrain(position, size, height, colours.grainRgb, depthTest, startElapsed);
  }
  PlaceDustPiece(
      SpawnPrimitiveQuickGrow("circle_04", position, 1.1 * lifetime, 1.2f * size, colours.outerRing, kCrushDustLayer),
      depthTest, startElapsed);
  return true;
}

void SpawnCrushGrid(const D3DXVECTOR3& position, int radius, float size, double delay) {
  const float u = size / 10.0f;
  // A radius of 3 gives a reach of 2 and 13 cells. A radius of 0 gives -1, so the loop would run
  // from 1 to -1 and makes no pass.
  const int reach = radius - 1;
  for (int i = -reach; i <= reach; ++i) {
    for (int j = -reach; j <= reach; ++j) {
      if (std::abs(i) + std::abs(j) > reach) continue;
      // Cells lie half of size apart, since u is a tenth of it: 5 units for a size of 10.
      const D3DXVECTOR3 cell = position + D3DXVECTOR3(5.0f * j * u, 0.0f, 5.0f * i * u);
      // The delay is the wait of the middle row. With a radius of 3 and a delay of 0.1, the rows
      // wait from 0.06 to 0.14 s; with no delay, the rows of negative i start already part-way
      // through.
      SpawnCrushDust(cell, false, 4.0f * u, 8.0f * u, false, 0.3, -0.02 * i - delay);
    }
  }
}

}  // namespace efEffect
