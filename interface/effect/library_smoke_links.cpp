/*
 * Puts two smoke functions of the effect library into a links structure and moves it into the
 * puppet module, which takes them as callbacks.
 */
#include "interface/effect/library_smoke_links.h"

#include <utility>

#include "effect/library/bursts/shikigami_notes.h"
#include "puppet/effect_links.h"

namespace velkor::Interface {

void install_library_smoke_links() {
  puppet::effect_links_t links;
  links.spawn_smoke_puff = efEffect::SpawnSmokePuff;
  links.spawn_smoke_puff_late = efEffect::SpawnWhiteSmokeEmitter;
  puppet::install_effect_links(std::move(links));
}

}  // namespace velkor::Interface
