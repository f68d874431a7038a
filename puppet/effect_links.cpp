/*
 * Keeps one program-wide set of effect functions, empty at first; installing replaces the whole
 * set, not single links.
 */
#include "puppet/effect_links.h"

#include <utility>

namespace velkor::puppet {

namespace {

effect_links_t& installed_links() {
  static effect_links_t links;
  return links;
}

}  // namespace

void install_effect_links(effect_links_t links) { installed_links() = std::move(links); }

const effect_links_t& effect_links() { return installed_links(); }

}  // namespace velkor::puppet
