/*
 * Keeps a controller's short history of cells up to date and flags the unit as moved.
 */
#include "battle/sight/step_history.h"

#include "battle/unit/controllers.h"

namespace velkor::battle::sight {

namespace {

constexpr std::size_t kHistoryCap = 8;

}  // namespace

void record_step(logic::log_t& controller, std::int32_t new_cell, std::int32_t old_cell, std::int32_t turn) {
  if (controller.history_clear_turn == turn) {
    // Resetting to -1 spends the request, so a second step in the same turn is appended as usual.
    controller.history_clear_turn = -1;
    controller.history_cleared_turn = turn;
    controller.history.clear();
  } else {
    logic::push_history(controller.history, static_cast<logic::cell_t>(old_cell), kHistoryCap);
    controller.moved = true;
  }
  logic::push_history(controller.history, static_cast<logic::cell_t>(new_cell), kHistoryCap);
  controller.moved = true;
}

}  // namespace velkor::battle::sight
