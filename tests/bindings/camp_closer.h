#pragma once
// The reader's way out of the sample scene's camp and shop: the focused camp menu is cancelled,
// as the menu key does (the start-up tests press the key itself).
#include "camp/menu/menu_node.h"
#include "camp/system/camp_process.h"

namespace binding_test {

// False without a camp.
inline bool CancelCamp() {
  if (velkor::camp::running_camp_system() == nullptr) return false;
  for (auto it = velkor::camp::focus_stack.rbegin(); it != velkor::camp::focus_stack.rend(); ++it) {
    auto* node = dynamic_cast<velkor::camp::menu_node_t*>(it->lock().get());
    if (node != nullptr && node->menu()) {
      velkor::inputter::state_t key;
      key.fresh = true;
      node->cancel(key, false);
      break;
    }
  }
  return true;
}

}  // namespace binding_test
