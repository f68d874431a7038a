// A puppet's shadow from its table entry: the attach points named by the entry's shadow indices
// are followed; indices beyond the names and frames the figure lacks are left out.
#include <memory>
#include <utility>

#include "puppet/locater/locater.h"
#include "puppet/shadow.h"
#include "puppet/table/table_entry.h"

namespace velkor::puppet {

void implement_t::set_shadow(float size, float opacity_percent, const D3DXVECTOR3& offset) {
  if (!(size > 0.0f) || host == nullptr) {
    shadow.reset();
    return;
  }
  shadow_t::follow_list_t follow;
  if (entry != nullptr && !entry->shadows.empty() && !entry->locaters.empty()) {
    for (const std::uint32_t index : entry->shadows) {
      if (index >= entry->locaters.size()) continue;
      if (std::unique_ptr<locater_t> point = make_locater(entry->locaters[index])) follow.push_back(std::move(point));
    }
  }
  shadow = std::make_unique<shadow_t>(host, offset, std::move(follow), opacity_percent, size);
}

}  // namespace velkor::puppet
