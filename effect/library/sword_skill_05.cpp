/*
 * Winds two opposite arms of fire smoke outwards in the horizontal plane, placing puffs by a
 * running count rather than by the clock, so that frame length does not change the shape.
 */
#include "effect/library/sword_skill_05.h"

#include <cmath>

#include "effect/library/controller_layer.h"
#include "effect/library/fire.h"
#include "effect/library/tick_count.h"

namespace efEffect {

CSwordSkill05::CSwordSkill05(const D3DXVECTOR3& positionIn, float scaleIn)
    : CEffect(kEffectControllerLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterInsert),
      position(positionIn),
      scale(scaleIn),
      puff_size(0.2f * scaleIn) {}

bool CSwordSkill05::Update(double dt) {
  const double period = 0.01 / turns;
  const uint64_t puffs = TickCount(elapsed, dt, period);
  for (uint64_t i = 0; i < puffs; ++i) {
    // The radius grows from half of scale at f = 0 to the whole of it at f = 1; at f = 0.5 it is
    // 0.75 * scale.
    const double f = puff_count * period / lifetime;
    const float r = static_cast<float>((0.5 * f + 0.5) * scale);
    const double theta = turns * 2.0 * D3DX_PI * f;
    const D3DXVECTOR3 arm(r * static_cast<float>(std::sin(theta)), 0.0f, r * static_cast<float>(std::cos(theta)));
    SpawnFireSmoke(position + arm, 0xC8C85032, 0.5, puff_size, false, 0.0, 5.0f, 5);
    SpawnFireSmoke(position - arm, 0xC8C85032, 0.5, puff_size, false, 0.0, 5.0f, 5);
    ++puff_count;
  }
  return elapsed < lifetime;
}

}  // namespace efEffect
