/*
 * Holds the values an owner sets on a long-lived emitter. The setters only store them, and no
 * layer list refers to the object.
 */
#include "effect/dispatch/smoke_emitter.h"

#include "effect/effect_globals.h"

namespace efEffect {

namespace {
constexpr int kSmokeEmitterLayer = 16;  // draws nothing itself
}  // namespace

CSmokeTest::CSmokeTest(const D3DXVECTOR3& position, float scale)
    : CEffect(kSmokeEmitterLayer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterNone),
      position(position),
      scale(scale) {}

void CSmokeTest::SetPosition(const D3DXVECTOR3& value) { position = value; }
void CSmokeTest::SetScale(float value) { scale = value; }
void CSmokeTest::SetColor(uint32_t argb) { color = argb; }
void CSmokeTest::SetAlive(int level) { intensity = level; }
// The time step is ignored and the effect never reports its end, so its lifetime rests with the
// owner.
bool CSmokeTest::Update(double) { return true; }

CSmokeTest* LaunchSmokeTest(const D3DXVECTOR3& position, float scale) {
  return new CSmokeTest(position, scale);
}

}  // namespace efEffect
