/*
 * Settles what follows from a batch of moved units, in two phases shared by both entry functions.
 * run_followups first runs the step follow-up of the computer-controlled units and notes the
 * player; finish then refreshes the player's sight or, if only others moved, runs or postpones its
 * reactions. The entry functions differ in the callables they pass: one set works into the running
 * action, the other appends to a list of orders.
 */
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
template <class Followup>
dispatch_t run_followups(const moved_cells_t& moved, const Followup& followup) {
  dispatch_t met;
  for (const auto& [unit, before] : moved) {
    if (unit == nullptr) continue;
    // The map is keyed by pointer, so units come in address order, not in the order they moved. A
    // second player in the map is skipped, and players get no step follow-up.
    if ((unit->type & 0x01) != 0) {
      if (met.player == nullptr) {
        met.player = unit;
        met.player_before = before;
      }
      continue;
    }
    if (dynamic_cast<unit::npc_unit_t*>(unit) == nullptr) continue;
    // Overwritten by each later one; finish uses it only to reach the player through its owner.
    met.npc = unit;
    followup(*unit, before);
  }
  return met;
}

// After the follow-ups: the player's own sight when it moved (1); else, when computer-controlled
// units moved, the reactions of the player's sight now (0) or later (-1).
template <class Sight, class Reactions>
std::int32_t finish(const dispatch_t& met, bool reactions, const Sight& sight, const Reactions& react) {
  // A moved player takes precedence: the reactions are not run even when computer-controlled units
  // moved as well.
  if (met.player != nullptr) {
    sight(*met.player, met.player_before, cell_of_unit(*met.player));
    return 1;
  }
  if (met.npc == nullptr || met.npc->owner == nullptr) return 0;
  const std::shared_ptr<unit::player_unit_t> player = met.npc->owner->get_player();
  if (!player) return 0;
  if (!reactions) return -1;
  react(*player, cell_of_unit(*player), player->get_vision());
  return 0;
}

}  // namespace

std::int32_t dispatch_sight_with_callbacks(const moved_cells_t& moved, act::action_t& action, bool relocated,
                                           bool reactions) {
  if (moved.empty()) return 0;
  const dispatch_t met = run_followups(moved, [&action](unit::unit_t& unit, std::int32_t before) {
    const std::int32_t cell = cell_of_unit(unit);
    // A unit that ended on the cell it started from raises no alert. The variant writing into
    // orders has no such step of its own.
    if (before != cell && (unit.type & 0xFF) != 0 && unit.owner != nullptr)
      logic::alert_all_enemies(*unit.owner);
    const flush_into_action_t flush{action, kImmediateInAction, 0, 0};
    npc_step_followup(unit, cell, before, kUpdateView, std::cref(flush),
                      sense_aura_into_action(action, unit));
  });
  return finish(
      met, reactions,
      [&](unit::unit_t& player, std::int32_t before, std::int32_t cell) {
        update_sight_into_action(action, player, before, cell, relocated);
      },
      [&](unit::unit_t& player, std::int32_t cell, const unit::vision_t& vision) {
        run_sight_reactions_into_action(action, player, cell, vision, relocated, true);
      });
}

std::int32_t dispatch_sight(const moved_cells_t& moved, act::orders_t& orders, bool relocated,
                            bool reactions) {
  if (moved.empty()) return 0;
  const dispatch_t met = run_followups(moved, [&orders](unit::unit_t& unit, std::int32_t before) {
    npc_step_followup_into(orders, unit, before);
  });
  return finish(
      met, reactions,
      [&](unit::unit_t& player, std::int32_t before, std::int32_t cell) {
        // Here the current cell comes before the old one, while update_sight_into_action takes the
        // old one first. Both are plain integers, so a swap would compile unnoticed.
        update_sight(orders, player, cell, before, relocated, false);
      },
      [&](unit::unit_t& player, std::int32_t cell, const unit::vision_t& vision) {
        run_sight_reactions(orders, player, cell, vision, relocated, false);
      });
}

}  // namespace velkor::battle::sight
