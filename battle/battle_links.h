#pragma once
// What the battle system reads of the shell above it; the start-up installs it.
#include <functional>

namespace velkor::battle {

struct battle_links_t {
  // The settings dialog's "keep skipping enabled during battles".
  std::function<bool()> skip_always;
};

void install_battle_links(battle_links_t links);
const battle_links_t& battle_links();

}  // namespace velkor::battle
