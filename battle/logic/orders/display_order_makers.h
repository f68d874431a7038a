#pragma once
// Orders that change how a unit is displayed. The paired makers name the unit alone (stopping
// the sequence after it) or the unit and its partner (neither waiting nor stopping) and push
// the order; the others hand the order to the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/orders.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::battle {
class system_t;
}

namespace velkor::battle::logic {

act::footer_t& make_footer_order(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* paired,
                                 std::int32_t target, const log_text_t& text);
act::actor_condition_t& make_actor_condition_pair_order(act::orders_t& orders, const unit::unit_t& unit,
                                                        const unit::unit_t* paired, std::int32_t target,
                                                        std::vector<std::int32_t>&& first,
                                                        std::vector<std::int32_t>&& second);
act::se_speak_t& make_se_speak_order(act::orders_t& orders, const unit::unit_t& unit,
                                     const unit::unit_t* paired, const unit::unit_t& target,
                                     const log_text_t& sound, std::vector<sound::voice_t>&& voices);
act::change_hp_t& make_change_hp_order(act::orders_t& orders, const unit::unit_t& unit,
                                       const unit::unit_t* paired, const unit::unit_t& target,
                                       const act::hp_change_t& record, std::uint8_t flag, double time);
act::pop_hp_t& make_pop_hp_order(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* paired,
                                 const unit::unit_t& target, const act::hp_change_t& record,
                                 std::uint8_t flag, double time);

std::unique_ptr<act::scope_t> make_scope_order(const unit::unit_t& unit, std::int32_t value,
                                               const std::shared_ptr<unsigned int>& counter,
                                               std::uint8_t flag);
// No subject; stops the sequence; stamped with the event serial current now.
std::unique_ptr<act::log_t> make_log_order(const log_text_t& text);

// The turn's refresh: every unit of the map, in serial order, gets its condition display anew
// after its caches are reset; the shared appended-conditions record is made afresh.
void refresh_condition_displays(system_t& system, act::orders_t& orders);
// The same walk handing each unit's passive-32 marks and passive-95 display list to `show`.
using condition_display_sink_t =
    std::function<void(const unit::unit_t&, std::vector<std::int32_t>&&, std::vector<std::int32_t>&&)>;
void for_each_condition_display(system_t& system, const condition_display_sink_t& show);

}  // namespace velkor::battle::logic
