#pragma once
// The camp's way back to the title screen: asked first; yes saves the battle under the floor's
// name, says so, and when that notice closes every menu closes and the "battle" script jumps to
// its "return_title" label, or without one the main window is told to return to the title.
#include <memory>

#include "scene/node/frame_state.h"

namespace velkor::camp {

class menu_node_t;

// The query box; true when it opened.
bool ask_return_to_title(menu_node_t& menu, const inputter::state_t& state);
// The last step, after the notice: the menus closed (when the menu still lives), then the
// script's jump or the window command.
void leave_for_title(const std::weak_ptr<menu_node_t>& menu);

}  // namespace velkor::camp
