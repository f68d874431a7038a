/*
 * Keeps the one process-wide set of links and installs into it, with a fallback for skip_always
 * that answers false.
 */
#include "battle/battle_links.h"

#include <utility>

#include "vlib/links_record.h"
namespace velkor::battle {

namespace {

battle_links_t& installed_links() {
  static battle_links_t links;
  return links;
}

}  // namespace

void install_battle_links(battle_links_t links) {
  links_record::Installer install("battle_links_t");
  install("skip_always", installed_links().skip_always, links.skip_always, std::function<bool()>([] { return false; }));
}
// A new member changes the size and stops the build until its install line and this count are
// updated.
static_assert(sizeof(battle_links_t) == 1 * sizeof(std::function<void()>), "every member is installed above");

const battle_links_t& battle_links() { return installed_links(); }

}  // namespace velkor::battle
