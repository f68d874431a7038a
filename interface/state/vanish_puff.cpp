#include "interface/state/vanish_puff.h"

#include "device/sound/sound_play.h"
#include "effect/effect_globals.h"
#include "interface/actor/actor.h"
#include "puppet/effect_links.h"
#include "vlib/random/random_engine.h"

namespace velkor::Interface {
namespace {

constexpr int kPuffsPerRing = 4;

// One draw in [-n, n] of the global engine; none for a size of 0.
float offset(std::int32_t size) {
  if (size == 0) return 0.0f;
  const auto n = static_cast<float>(size);
  return draw_uniform_real({-n, n});
}

void ring(const D3DXVECTOR3& at, std::int32_t size, float lift, float nearer) {
  const auto& spawn = puppet::effect_links().spawn_smoke_puff;
  const float n = static_cast<float>(size);
  for (int i = 0; i < kPuffsPerRing; ++i) {
    // The x offset is drawn before the y offset.
    const float a = offset(size);
    const float b = offset(size);
    if (spawn) spawn(D3DXVECTOR3(at.x + a, at.y + lift + b, at.z - nearer), n * 10.0f);
  }
}

}  // namespace

void vanish_puff(const actor_t& actor, std::int32_t size) {
  const bool inherited = efEffect::EffectInheritFlag;
  efEffect::EffectInheritFlag = true;
  const D3DXVECTOR3& at = actor.position();
  const float n = static_cast<float>(size);
  ring(at, size, n, 3.3f);
  ring(at, size, 2.0f * n, 6.65f);
  sound::play("sc113", 1.0f, 0.0f, nullptr);
  efEffect::EffectInheritFlag = inherited;
}

}  // namespace velkor::Interface
