/*
 * Rolls direction, distance, half size and start time for every sparkle, leaving the flight itself
 * to SpawnSparkleBall.
 */
#include "effect/library/hits/skill_sparkles.h"

#include <cmath>

#include "effect/billboard/billboard.h"
#include "effect/effect_random.h"
#include "effect/library/hits/hit_recipes.h"
#include "effect/library/spawners/particle_making.h"

namespace efEffect {

void SpawnSkillSparkles(const D3DXVECTOR3& position, float scale, uint32_t colour) {
  for (int i = 0; i < 32; ++i) {
    const D3DXVECTOR3 direction = DrawHitDirection();
    // The square root pushes the sparkles outward: a draw of 0.25 already reaches half the full
    // distance.
    const float distance = std::sqrt(DrawAmount()) * 0.8f * scale;
    const float half = 0.15f + 1.05f * DrawAmount();
    CBillboard* sparkle = SpawnSparkleBall(position, direction, distance, half, colour, 0.4);
    // Drawn before the null test, so a sparkle that could not be made uses up the same random
    // numbers.
    const double start = RandomReal53(-0.2, 0.0);
    if (sparkle != nullptr) sparkle->elapsed = start;
  }
}

}  // namespace efEffect
