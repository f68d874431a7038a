// Effects loaded ahead: an action names the effects it will play, and the view reads their
// records before the first of them starts.
#include "interface/effect/effect_tables.h"
#include "interface/view/implement.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

void implement_t::preload_effects(const std::vector<std::int32_t>& effects) {
  for (const std::int32_t effect : effects) {
    if (!effect_cache.insert(effect).second) continue;
    find_effectinf(effect);
    find_singlyinf(effect);
  }
}

interface_t::command_t view_facade_t::preload_effects(where_t& where, std::vector<std::int32_t> effects) {
  return view_moment(where, [view = view, effects = std::move(effects)] { view->preload_effects(effects); });
}

}  // namespace velkor::Interface
