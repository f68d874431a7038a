#include "interface/hud/caption_drawer.h"
#include "interface/hud/cockpit.h"

namespace velkor::Interface {

// A wide caption first sends away the narrow band's caption of the same title.
void cockpit_t::caption(const basic_string_t<char>& first, const basic_string_t<char>& second,
                        std::shared_ptr<const void> holder, std::int32_t channel) {
  if (channel == 1 && caption_drawers[0]) caption_drawers[0]->give_way(first);
  if (channel != 0 && channel != 1) return;
  caption_drawer_t* drawer = caption_drawers[channel].get();
  if (drawer != nullptr) drawer->add(first, second, holder, channel == 1);
}

}  // namespace velkor::Interface
