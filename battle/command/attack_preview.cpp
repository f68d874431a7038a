/*
 * Decides on each pass whether the squares of the player's attack are shown. The gate carries the
 * state between passes: zero is hidden, a clock time is armed, and the largest double means
 * computed, after which just a change of direction gets past the test.
 */
#include "battle/command/attack_preview.h"

#include <limits>
#include <utility>

#include "battle/core/system.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/main/main.h"
#include "battle/stratum/floor_holder.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/player.h"

namespace velkor::battle {
namespace {

// Units of the other side that are not special.
constexpr std::int32_t kPreviewRelation = 8;

}  // namespace

void attack_preview_t::update(system_t& system, bool hide) {
  if (hide) {
    if (gate != 0.0) {
      gate = 0.0;
      // Parking takes the overlay over; the reset below covers the case where there is no floor
      // structure to park it on.
      if (overlay && system.stratum && system.stratum->structure)
        system.stratum->structure->park_squares(std::move(overlay));
      overlay.reset();
    }
    return;
  }
  if (gate == 0.0) {
    gate = main_clock() + kDelay;
    // A gate of 0 would read as not armed.
    if (gate == 0.0) gate = std::numeric_limits<double>::min();
    return;
  }
  const std::shared_ptr<unit::unit_t> player = system.find_player_unit();
  // A direction that differs from the stored one computes at once, even before the gate time.
  // Otherwise, armed at 12.0, the squares wait until the clock is past 12.1.
  if (!player || (facing == player->dir && !(main_clock() > gate))) return;
  facing = player->dir;
  gate = std::numeric_limits<double>::max();
  logic::offset_list_t& cells = reach_cells;
  cells.clear();
  logic::attack_reach_cells_into(cells, *player, facing);
  const bool hugging = logic::is_hugging(*player);
  const bool foe_in_reach =
      logic::find_unit_in_range(*player, kPreviewRelation, true, cells, nullptr, hugging) != nullptr;
  if (!foe_in_reach || !system.stratum || !system.stratum->structure) {
    // Without a foe in reach the old squares are dropped, not parked.
    overlay.reset();
    return;
  }
  overlay = system.stratum->structure->squares(cells, kColour);
}

}  // namespace velkor::battle
