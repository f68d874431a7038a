/*
 * Builds the side panels of the command facilities, with a new viewer for each call. The status
 * panel is common to them, while the money panel follows from the class a facility derives from.
 */
#include "camp/facility/money_facilitators.h"

#include "camp/panel/dynamic_youkon_viewer.h"
#include "camp/panel/static_money_viewers.h"
#include "camp/panel/status_viewer.h"
#include "scene/node/pre_shared.h"

namespace velkor::camp {

std::shared_ptr<status_viewer_t> status_facilitator_t::make_status_viewer(system_t& system) {
  return pre_shared::make<status_viewer_t>(system);
}

std::shared_ptr<money_viewer_t> static_money_facilitator_t::make_money_viewer(system_t& system) {
  return pre_shared::make<static_money_viewer_t>(system);
}

std::shared_ptr<money_viewer_t> dynamic_money_facilitator_t::make_money_viewer(system_t& system) {
  // The source comes from the derived facility: the shop passes its mode and the refinery passes
  // 0.
  return pre_shared::make<dynamic_money_viewer_t>(system, money_source, true);
}

std::shared_ptr<money_viewer_t> static_youkon_facilitator_t::make_money_viewer(system_t& system) {
  return pre_shared::make<static_youkon_viewer_t>(system);
}

std::shared_ptr<money_viewer_t> dynamic_youkon_facilitator_t::make_money_viewer(system_t& system) {
  return pre_shared::make<dynamic_youkon_viewer_t>(system);
}

}  // namespace velkor::camp
