#include "battle/sight/sight_dispatch.h"

#include <functional>
#include <memory>

#include "battle/core/system.h"
#include "battle/sight/floor_cells.h"
#include "battle/sight/player_sight.h"
#include "battle/sight/step_followup.h"
#include "battle/unit/controllers.h"
#include "battle/unit/player.h"

namespace velkor::battle::sight {

namespace {

// The view changes a moved unit causes inside an action are shown at once within it.
constexpr std::uint8_t kImmediateInAction = 1;

struct dispatch_t {
  unit::unit_t* player = nullptr;
  std::int32_t player_before = -1;
  unit::unit_t* npc = nullptr;
};

// Each computer-controlled unit's follow-up in map order; the first player met is noted.
dispatch_t run_followups(const moved_cells_t& moved,
                         const std::function<void(unit::unit_t&, std::int32_t)>& followup) {
  dispatch_t met;
  for (const auto& [unit, before] : moved) {
    if (unit == nullptr) continue;
    if ((unit->type & 0x01) != 0) {
      if (met.player == nullptr) {
        met.player = unit;
        met.player_before = before;
      }
      continue;
    }
    if (dynamic_cast<unit::npc_unit_t*>(unit) == nullptr) continue;
    met.npc = unit;
    followup(*unit, before);
  }
  return met;
}

std::shared_ptr<unit::player_unit_t> player_of(const unit::unit_t& unit) {
  return unit.owner != nullptr ? unit.owner->get_player() : nullptr;
}

}  // namespace

std::int32_t dispatch_sight_with_callbacks(const moved_cells_t& moved, act::action_t& action, bool relocated,
                                           bool reactions) {
  if (moved.empty()) return 0;
  const dispatch_t met = run_followups(moved, [&action](unit::unit_t& unit, std::int32_t before) {
    const std::int32_t cell = cell_of_unit(unit);
    if (before != cell && (unit.type & 0xFF) != 0 && unit.owner != nullptr) logic::alert_all_enemies(*unit.owner);
    npc_step_followup(unit, cell, before, kUpdateView, flush_into_action(action, kImmediateInAction, 0, 0),
                      sense_aura_into_action(action, unit));
  });
  if (met.player != nullptr) {
    update_sight_into_action(action, *met.player, met.player_before, cell_of_unit(*met.player), relocated);
    return 1;
  }
  if (met.npc == nullptr) return 0;
  const std::shared_ptr<unit::player_unit_t> player = player_of(*met.npc);
  if (!player) return 0;
  if (!reactions) return -1;
  run_sight_reactions_into_action(action, *player, cell_of_unit(*player), player->get_vision(), relocated, true);
  return 0;
}

std::int32_t dispatch_sight(const moved_cells_t& moved, act::orders_t& orders, bool relocated, bool reactions) {
  if (moved.empty()) return 0;
  const dispatch_t met = run_followups(moved, [&orders](unit::unit_t& unit, std::int32_t before) {
    npc_step_followup_into(orders, unit, before);
  });
  if (met.player != nullptr) {
    update_sight(orders, *met.player, cell_of_unit(*met.player), met.player_before, relocated, false);
    return 1;
  }
  if (met.npc == nullptr) return 0;
  const std::shared_ptr<unit::player_unit_t> player = player_of(*met.npc);
  if (!player) return 0;
  if (!reactions) return -1;
  run_sight_reactions(orders, *player, cell_of_unit(*player), player->get_vision(), relocated, false);
  return 0;
}

}  // namespace velkor::battle::sight
