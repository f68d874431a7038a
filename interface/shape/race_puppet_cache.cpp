// The view's figure of each race, loaded once per view: the battle asks for it before a unit of
// the race appears, so the actor's own figure finds its files loaded.
#include <map>
#include <memory>

#include "interface/view/implement.h"

namespace velkor::Interface {

std::shared_ptr<race_puppet_t>& implement_t::puppet(std::int32_t race) {
  if (!puppet_cache) puppet_cache = std::make_unique<std::map<std::int32_t, std::shared_ptr<race_puppet_t>>>();
  std::shared_ptr<race_puppet_t>& entry = (*puppet_cache)[race];
  if (!entry || !entry->first) entry = probe_puppet(race);
  return entry;
}

}  // namespace velkor::Interface
