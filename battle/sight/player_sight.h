#pragma once
// What the player sees after a step: the step's bookkeeping (rooms visited, cells revealed on the
// floor map, the step history, the room exit left through and the waypoints of the enemies left
// behind), the awareness of the listed computer-controlled units, and the sight core that
// reveals the player's room or, in a corridor, the sight hole and what lies within it.
#include <cstdint>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/sight/sight_callbacks.h"

namespace velkor::battle::unit {
class unit_t;
struct vision_t;
}  // namespace velkor::battle::unit

namespace velkor::battle::sight {

// `immediate`: the orders wait and do not stop the sequence; `force`: the markers are shown even
// when unchanged. Either also reveals the player's room again while no sight hole is open.
void update_sight(act::orders_t& orders, unit::unit_t& player, std::int32_t new_cell, std::int32_t old_cell,
                  bool immediate, bool force);
// Every enemy is alerted first when the cell changed; the awareness and the view changes become
// suborders, the markers forced.
void update_sight_into_action(act::action_t& action, unit::unit_t& player, std::int32_t old_cell,
                              std::int32_t new_cell, bool immediate);

void run_sight_reactions(act::orders_t& orders, unit::unit_t& player, std::int32_t cell,
                         const unit::vision_t& vision, bool immediate, bool force);
void run_sight_reactions_into_action(act::action_t& action, unit::unit_t& player, std::int32_t cell,
                                     const unit::vision_t& vision, bool immediate, bool force);

void refresh_sight(unit::unit_t& player, std::int32_t cell, const unit::vision_t& vision, bool immediate,
                   bool force, const scope_callback_t& view_change, const flush_callback_t& flush);

void log_player_step(unit::unit_t& player, std::int32_t new_cell, std::int32_t old_cell,
                     const unit::vision_t& vision, const sense_callback_t& sense);

// Outside a turn: the player's sense and sight on its own cell and the marker word, played on the
// battle view at once.
void refresh_markers(unit::unit_t& player);

// The sight hole's order: with a subject it neither waits nor stops, without one it stops.
void append_scope(act::orders_t& orders, const unit::unit_t& unit, std::int32_t value,
                  const std::shared_ptr<unsigned int>& sight, bool with_subject);

}  // namespace velkor::battle::sight
