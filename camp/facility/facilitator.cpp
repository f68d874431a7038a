/*
 * Gives facilities their default panels, a balloon but no status or money viewer, and opens the
 * command menu for those that use one.
 */
#include "camp/facility/facilitator.h"

#include "camp/menu/command_menu.h"
#include "camp/panel/balloon_viewer.h"
#include "camp/panel/money_viewer.h"
#include "camp/panel/status_viewer.h"
#include "camp/system/camp_sound.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {

std::shared_ptr<status_viewer_t> facilitator_t::make_status_viewer(system_t&) { return nullptr; }

std::shared_ptr<money_viewer_t> facilitator_t::make_money_viewer(system_t&) { return nullptr; }

std::shared_ptr<balloon_viewer_t> facilitator_t::make_balloon_viewer(system_t& system) {
  return pre_shared::make<balloon_viewer_t>(system);
}

void command_facilitator_t::open(system_t& system) {
  // A null menu gets only the sound; open() returns nothing, so the caller isn't told.
  if (make_command_menu(system)) return;
  play_sound("se003");
}

}  // namespace velkor::camp
