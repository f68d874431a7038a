#pragma once
// What the puppets start in the effect engine. Until the effect library installs its functions,
// each link is empty and what would use it does nothing.
#include <cstdint>
#include <functional>

#include "platform/gfx/math/d3dx_math.h"

namespace efEffect {
class CEffect;
}

namespace velkor::puppet {

// The fields of the effect engine's request record that puppets fill in.
struct SEffectRequest {
  std::uint32_t id = 0;
  double start_time = 0.0;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 target{0.0f, 0.0f, 0.0f};
  // A float's bits: the facing angle.
  std::uint32_t direction = 0;
  float scale = 0.0f;
  std::int32_t parameter = 0;
  float first_value = 0.0f;
  float second_value = 0.0f;
};

struct effect_links_t {
  // A smoke puff of the size at the position (SpawnSmokePuff).
  std::function<void(const D3DXVECTOR3&, float)> spawn_smoke_puff;
  // The same puff, started 0.4 s into its life (SpawnSmokePuffLate).
  std::function<void(const D3DXVECTOR3&, float)> spawn_smoke_puff_late;
  // Sets the effect engine's inherited update switch and answers its previous value.
  std::function<std::uint8_t(std::uint8_t)> exchange_inherited_update;
  // The effect of a request (DispatchEffect), owned by the caller until it is listed; null when
  // the id gives none.
  std::function<efEffect::CEffect*(const SEffectRequest&)> dispatch_effect;
};

void install_effect_links(effect_links_t links);
const effect_links_t& effect_links();

}  // namespace velkor::puppet
