#include "battle/battle_links.h"

#include <utility>

namespace velkor::battle {

namespace {

battle_links_t& installed_links() {
  static battle_links_t links;
  return links;
}

}  // namespace

void install_battle_links(battle_links_t links) { installed_links() = std::move(links); }

const battle_links_t& battle_links() { return installed_links(); }

}  // namespace velkor::battle
