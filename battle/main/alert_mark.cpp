// The alert mark: the exclamation over the player once the enemies that noticed them have been
// shown.
#include <memory>

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/object.h"

namespace velkor::battle {
namespace {

constexpr double kAlertPause = 0.1 + 0.7;

bool stands_in_corridor(const system_t& system, const unit::unit_t& player) {
  const stratum::floor_structure_t* floor = system.stratum ? system.stratum->structure.get() : nullptr;
  return floor != nullptr && floor->is_corridor_cell(floor->floor_cell_at({player.area.x0, player.area.z0}));
}

}  // namespace

void main_t::run_alert_mark() {
  // While an earlier exclamation still exists the list is kept, so its enemies are handled on a
  // later pass.
  if (system->noticed_enemies.empty() || !system->exclamation.expired()) return;
  // Emptied before the corridor test, so enemies noticed while the player is elsewhere are dropped
  // and raise no late mark.
  system->noticed_enemies.clear();
  system->controller_state.sets[1].clear();
  const std::shared_ptr<unit::unit_t> player = system->find_player_unit();
  if (!player || !system->view || !stands_in_corridor(*system, *player)) return;
  system->view->pop_exclamation(system->view->second_driver(), {player->area.x0, player->area.z0});
  // Set only when a mark was really shown; the early returns above leave the cooldown alone.
  cooldown_until = main_clock() + kAlertPause;
}

}  // namespace velkor::battle
