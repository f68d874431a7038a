/*
 * Passes the start-up call for the actor overlays on to install_mark_hooks.
 */
#include "interface/view/install_overlays.h"

#include "interface/icon/conditions.h"

namespace velkor::Interface {

void install_actor_overlays() {
  install_mark_hooks();
}

}  // namespace velkor::Interface
