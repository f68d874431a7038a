#pragma once
// Top-level orders the effect actions, the defeat and reward hooks and the turn step leave in
// the turn's order vector: one maker per order kind. The `append_` makers push the order and
// return it; the `make_` makers hand it to the caller.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/snapshots/collision_damage.h"
#include "battle/act/orders.h"
#include "battle/act/snapshots/pre_unit.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/orders/show_log.h"
#include "vlib/records/game_records_level.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

act::log_t& append_unit_log_order(act::orders_t& orders, const unit::unit_t& unit,
                                  const scope_serials_t* scope, const log_text_t& text);
act::log_t& append_unit_log_order_stamped(act::orders_t& orders, const unit::unit_t& unit,
                                          const scope_serials_t* scope, std::int64_t stamp,
                                          const log_text_t& text);
// Names the unit but never stops the sequence.
std::unique_ptr<act::log_t> make_unit_log_order(const unit::unit_t& unit, const log_text_t& text);
std::unique_ptr<act::log_t> make_free_log_order(const log_text_t& text);

act::change_valet_turn_t& append_change_valet_turn(act::orders_t& orders, const unit::unit_t& unit,
                                                   const scope_serials_t* scope, std::int32_t race,
                                                   std::int32_t a, std::int32_t b);
// The side bits are the unit's when the order is made.
act::change_lv_t& append_change_lv(act::orders_t& orders, const unit::unit_t& unit,
                                   const scope_serials_t* scope, std::int32_t level, double hp, double max_hp,
                                   bool danger, std::uint8_t flag, const info::level_result_t& result);
// Names the unit (or the scope) and never stops; its value is 0.0 in a scope and 1.0 outside.
act::singly_od& append_singly_od(act::orders_t& orders, const unit::unit_t& unit,
                                 const scope_serials_t* scope, std::int32_t effect, std::int32_t n,
                                 const grid_rect_t& placement);
std::unique_ptr<act::singly_od> make_singly_od(const unit::unit_t& unit, std::int32_t effect, std::int32_t n,
                                               const grid_rect_t& placement, double value);
// One flash per live unit of the walk, in walk order.
void append_flash_all_units(system_t& system, act::orders_t& orders);
std::unique_ptr<act::del_unit_actor_t> make_del_unit_actor(std::int32_t serial);
std::unique_ptr<act::discard_t> make_discard_order(const unit::unit_t& unit,
                                                   const std::shared_ptr<void>& held);
// A unit's condition display with its two lists, before its subjects are set.
std::unique_ptr<act::actor_condition_t> make_condition_display(std::int32_t target,
                                                               std::vector<std::int32_t>&& first,
                                                               std::vector<std::int32_t>&& second);
std::unique_ptr<act::actor_condition_t> make_actor_condition_order(const unit::unit_t& unit,
                                                                   std::int32_t target,
                                                                   std::vector<std::int32_t>&& first,
                                                                   std::vector<std::int32_t>&& second);


// A pile-up snapshot: a copy of the unit's snapshot moving from `start` to `end`, with the part
// that pushed it as its only part (none when null).
std::shared_ptr<act::pileup_t> make_pileup(const act::pre_unit_t& snapshot, const grid_rect_t& start,
                                           const grid_rect_t& end,
                                           const std::shared_ptr<const act::pre_unit_t>& part,
                                           std::int32_t value);
// The record of a knockback collision; its second flag byte is the negation of `striking`.
std::shared_ptr<act::collision_damage_t> make_collision_damage_record(
    const info::unitinf_t* info, double hp_before, double hp_after, double max_hp, std::int32_t side_flags,
    const std::shared_ptr<const std::vector<std::int32_t>>& reactions, const grid_rect_t& area,
    const grid_rect_t& from, const grid_rect_t& to, std::int32_t serial, std::int32_t death_code,
    std::int32_t damage, bool striking, bool last);

}  // namespace velkor::battle::logic
