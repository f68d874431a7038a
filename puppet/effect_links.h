#pragma once
// The smoke puffs the puppets' events start. Until the effect library installs its functions,
// each link is empty and an event that would use it does nothing.
#include <functional>

#include "platform/gfx/math/d3dx_math.h"

namespace velkor::puppet {

struct effect_links_t {
  // A smoke puff of the size at the position (SpawnSmokePuff).
  std::function<void(const D3DXVECTOR3&, float)> spawn_smoke_puff;
  // The same puff, started 0.4 s into its life (SpawnSmokePuffLate).
  std::function<void(const D3DXVECTOR3&, float)> spawn_smoke_puff_late;
};

void install_effect_links(effect_links_t links);
const effect_links_t& effect_links();

}  // namespace velkor::puppet
