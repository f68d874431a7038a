/*
 * Answers the closing of the system menu by raising the camp and then the menu, which leaves the
 * camp directly beneath it.
 */
#include "camp/system/sysmenu_care.h"

#include "camp/menu/menu_node.h"
#include "camp/system/camp_process.h"
#include "scene/process/process_stack.h"
#include "scene/toplevel/toplevel_listeners.h"

namespace velkor::camp {

sysmenu_care_t::sysmenu_care_t() { AddToplevelListener(&sysmenu_care_t::on_system_menu, this); }

sysmenu_care_t::~sysmenu_care_t() {
  if (registered_) RemoveToplevelListener(&sysmenu_care_t::on_system_menu, this);
}

void sysmenu_care_t::on_system_menu(bool opening, bool game_changed, void* context, int32_t) {
  // Opening needs no reordering, and after a game change the camp is left alone.
  if (opening || game_changed || context == nullptr) return;
  CProcess* top = BringProcessToTop(FindProcessByName("Camp"));
  if (top != nullptr && camp_process().body != nullptr) reannounce_focused();
  // Raised last, so it ends above the camp.
  if (CProcess* system_menu = FindProcessByName("SystemMenu")) BringProcessToTop(system_menu);
}

}  // namespace velkor::camp
