/*
 * Starts a smoke puff at one of the figure's attach points, sized by the puppet's scale. The point
 * is made for this one call and dropped afterwards.
 */
#include <cstdint>
#include <memory>

#include "puppet/effect_links.h"
#include "puppet/event/event_kinds.h"
#include "puppet/inherited_update_scope.h"
#include "puppet/locater/locater.h"
#include "puppet/table/table_entry.h"

namespace velkor::puppet {

void smoke_t::fire(puppet_t* /*handle*/, implement_t& puppet) const {
  const implement_t::table_entry_t* entry = puppet.entry;
  // The cast turns -1 into 4294967295, so the range test below also rejects an event without an
  // attach point.
  const auto index = static_cast<std::uint32_t>(locater);
  if (entry == nullptr || index >= entry->locaters.size()) return;
  const std::unique_ptr<locater_t> point = puppet.make_locater(entry->locaters[index]);
  if (!point) return;
  const effect_links_t& links = effect_links();
  const auto& spawn = raised ? links.spawn_smoke_puff_late : links.spawn_smoke_puff;
  if (!spawn) return;
  // The puff is made under the inherited update switch, as the puppet's own effects are.
  const inherited_update_scope_t scope(true);
  const float size = puppet.base_scale * (puppet.horizontal_factor * size_factor);
  spawn(*point->position(), size);
}

}  // namespace velkor::puppet
