/*
 * Builds display orders by filling an order from the unit's present state and then setting its
 * subjects. The paired makers finish in push_paired, so the reference they return is to an order
 * already handed to the list, while the scope and log makers give the caller sole ownership. The
 * condition refresh is split in two: for_each_condition_display resets caches and gathers each
 * unit's lists, and the callback decides what becomes of them.
 */
#include "battle/logic/orders/display_order_makers.h"

#include <string>

#include "battle/act/order_pool.h"
#include "battle/core/system.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {
namespace {

// Subjects are set while `order` still owns the object, because the move into push_order may leave
// it null.
template <class Order>
Order& push_paired(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* paired,
                   std::shared_ptr<Order> order) {
  set_paired_subjects(*order, unit, paired);
  return push_order(orders, std::move(order));
}

// Shared by the change and pop makers. Serial and area are taken at this call, so the unit should
// already stand where the display is meant to appear.
template <class Order>
std::shared_ptr<Order> make_hp_display(const unit::unit_t& target, const act::hp_change_t& record, double delay) {
  auto order = act::make_pooled_order<Order>();
  order->target = target.serial;
  order->hp = record;
  order->area = target.area;
  order->delay = delay;
  return order;
}

}  // namespace

act::footer_t& make_footer_order(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* paired,
                                 std::int32_t target, const log_text_t& text) {
  auto order = act::make_pooled_order<act::footer_t>();
  order->target = target;
  order->text = text;
  return push_paired(orders, unit, paired, std::move(order));
}

act::actor_condition_t& make_actor_condition_pair_order(act::orders_t& orders, const unit::unit_t& unit,
                                                        const unit::unit_t* paired, std::int32_t target,
                                                        std::vector<std::int32_t>&& first,
                                                        std::vector<std::int32_t>&& second) {
  // The type is spelled out because push_paired deduces Order from a shared_ptr and would not
  // accept the unique_ptr that make_condition_display returns.
  std::shared_ptr<act::actor_condition_t> order =
      make_condition_display(target, std::move(first), std::move(second));
  return push_paired(orders, unit, paired, std::move(order));
}

act::se_speak_t& make_se_speak_order(act::orders_t& orders, const unit::unit_t& unit,
                                     const unit::unit_t* paired, const unit::unit_t& target,
                                     const log_text_t& sound, std::vector<sound::voice_t>&& voices) {
  auto order = act::make_pooled_order<act::se_speak_t>();
  order->target = target.serial;
  order->sound = sound;
  order->voices = std::move(voices);
  // A moved-from vector has an unspecified content, so the clear guarantees the caller an empty
  // one.
  voices.clear();
  return push_paired(orders, unit, paired, std::move(order));
}

// `unit` and `paired` settle only the subjects; serial, area and side bits come from `target`,
// which may be a different unit.
act::change_hp_t& make_change_hp_order(act::orders_t& orders, const unit::unit_t& unit,
                                       const unit::unit_t* paired, const unit::unit_t& target,
                                       const act::hp_change_t& record, std::uint8_t flag, double time) {
  auto order = make_hp_display<act::change_hp_t>(target, record, time);
  order->pop = flag;
  // Bits 0 and 1 of the type are split into separate flags: type 2 gives is_pc 0 and is_valet 1,
  // type 3 gives 1 for both.
  order->is_pc = static_cast<std::uint8_t>(target.type & 1);
  order->is_valet = static_cast<std::uint8_t>((target.type >> 1) & 1);
  return push_paired(orders, unit, paired, std::move(order));
}

act::pop_hp_t& make_pop_hp_order(act::orders_t& orders, const unit::unit_t& unit, const unit::unit_t* paired,
                                 const unit::unit_t& target, const act::hp_change_t& record,
                                 std::uint8_t flag, double time) {
  auto order = make_hp_display<act::pop_hp_t>(target, record, time);
  order->negative = flag;
  return push_paired(orders, unit, paired, std::move(order));
}

std::unique_ptr<act::scope_t> make_scope_order(const unit::unit_t& unit, std::int32_t value,
                                               const std::shared_ptr<unsigned int>& counter,
                                               std::uint8_t flag) {
  auto order = std::make_unique<act::scope_t>();
  // The unit is the subject, and the 0 lets the sequence run on after this order.
  set_single_subject(*order, unit.serial, 0);
  order->size = value;
  order->holder = counter;
  order->mode = flag;
  return order;
}

std::unique_ptr<act::log_t> make_log_order(const log_text_t& text) {
  // A null text still yields an order, with an empty string in place of the dereference.
  auto order = std::make_unique<act::log_t>(act::event_serial(), text ? *text : std::string());
  set_single_subject(*order, 0, 1);
  return order;
}

void for_each_condition_display(system_t& system, const condition_display_sink_t& show) {
  // This record is shared between units, so it is reset once before the walk instead of per unit.
  unit::unit_t::reset_append_cache();
  for (const auto& [serial, unit] : system.units) {
    if (!unit) continue;
    // Must come before the two getters below, or they could answer from lists cached earlier.
    unit->reset_caches();
    std::vector<std::int32_t> display;
    // Only the ids are kept, in the getter's order and with duplicates left in.
    for (const unit::extra_skill_t& skill : unit->get_passive95_skills()) display.push_back(skill.skill_id);
    show(*unit, unit->get_passive32_ids(), std::move(display));
  }
}

void refresh_condition_displays(system_t& system, act::orders_t& orders) {
  for_each_condition_display(system, [&orders](const unit::unit_t& unit, std::vector<std::int32_t>&& marks,
                                               std::vector<std::int32_t>&& display) {
    std::shared_ptr<act::actor_condition_t> order =
        make_condition_display(unit.serial, std::move(marks), std::move(display));
    // No unit is named as subject here; the serial inside the order alone tells whose display
    // changes, and the 1 stops the sequence after it.
    set_single_subject(*order, 0, 1);
    push_order(orders, std::move(order));
  });
}

}  // namespace velkor::battle::logic
