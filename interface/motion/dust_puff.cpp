#include "interface/motion/dust_puff.h"

#include "puppet/effect_links.h"
#include "puppet/inherited_update_scope.h"

namespace velkor::Interface {

void spawn_dust_puff(const D3DXVECTOR3& at, float size) {
  const auto& spawn = puppet::effect_links().spawn_smoke_puff;
  if (!spawn) return;
  // The view's effects follow its actors' clock.
  const puppet::inherited_update_scope_t scope(true);
  spawn(at, size);
}

}  // namespace velkor::Interface
