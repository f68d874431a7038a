/*
 * Turns an NPC's awareness result into what the player sees: result 1 hides the unit, result 2
 * ends the hide. The state lives on the unit as its hide token and awareness value; begin_hide
 * sets them and end_hide clears them. Orders built in between carry the token, which ties the
 * view's hide to the later discard. There are two parallel paths, top-level orders and suborders
 * of a running action, and the first also marks the actions already in the list.
 */
#include "battle/logic/summons/npc_hiding.h"

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/act/orders/views/view_orders.h"
#include "battle/core/rule_calls.h"
#include "battle/core/system.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/actions/reservation_consumers.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/unit/object.h"

namespace velkor::battle::logic {

namespace {

// The view shows a freshly shown actor's own request this long before dropping it.
constexpr double kShowRequestHold = 0.1;

// Every presentation action of the orders shows the unit hidden (or not) where nothing decided
// it yet.
void mark_actions(act::orders_t& orders, bool hidden) {
  const auto mark = [hidden](act::hide_mark_t& pair) {
    // The first decision stands: an action marked hidden by an earlier call keeps that mark when a
    // later call over the same orders wants it shown.
    if (!pair.decided) pair = {hidden, true};
  };
  for (const std::shared_ptr<act::order_t>& order : orders) {
    auto* action = dynamic_cast<act::action_t*>(order.get());
    if (action == nullptr) continue;
    mark(action->subject_hide_mark);
    for (act::subject_t& subject : action->subjects) mark(subject.hide_mark);
  }
}

// Takes the unit's hide value; false when it already hides with that value. A first hide makes
// the token whatever the value.
bool begin_hide(unit::npc_unit_t& unit, double& value) {
  // The ai is engaged and the value is filled in even when the answer is false.
  unit.get_ai()->engaged = true;
  value = unit.get_hide_value();
  // With a token and a stored value of 0.5, a new value of 0.5 changes nothing, while 0.3 is taken
  // over and answers true under the same token.
  if (unit.hide_token && unit.awareness_value == value) return false;
  if (!unit.hide_token) unit.hide_token = std::make_shared<int>(0);
  unit.awareness_value = value;
  return true;
}

// The hide has ended: the unit shows with the value 1.0 and no token.
void end_hide(unit::npc_unit_t& unit) {
  // Dropping the token here is the last step; callers hand it to a discard first, or the view's
  // hide could no longer be named.
  unit.awareness_value = 1.0;
  unit.hide_token.reset();
}

}  // namespace

void append_hide_orders(unit::npc_unit_t& unit, act::orders_t& orders, const unit::unit_t* trigger) {
  double value = 0.0;
  const bool hides = begin_hide(unit, value);
  // Marking comes before the early return, so actions in the list are shown hidden even when the
  // unit was already hiding with this value.
  mark_actions(orders, true);
  if (!hides) return;
  system_t* system = battle_of(unit);
  if (system != nullptr) end_reservations_of(*system, unit, orders);
  // Needs a trigger as well as a view that already hides the unit; without a trigger the hide is
  // addressed to the unit itself as a new one.
  const bool already_hidden =
      trigger != nullptr && system != nullptr && system->view && system->view->is_hidden(unit.serial);
  auto hide = std::make_shared<act::hide_t>(unit.hide_token, value, unit.serial, 2, already_hidden ? 1 : 0);
  if (trigger == nullptr)
    set_single_subject(*hide, unit.serial, 1);
  else
    set_single_subject(*hide, trigger->serial, already_hidden ? 1 : 0);
  push_order(orders, std::move(hide));
}

// A hide already running with the same value adds nothing, and its reservations are left as they
// are.
void append_hide_suborders(unit::npc_unit_t& unit, act::action_t& action) {
  double value = 0.0;
  if (!begin_hide(unit, value)) return;
  cancel_reservations_of({unit.serial}, action);
  std::vector<act::hides_so<7>::entry_t> items;
  items.emplace_back(unit.serial, value, unit.hide_token);
  append_suborder(action, std::make_shared<act::hides_so<7>>(std::move(items), 0, 0, 2));
}

void append_show_orders(unit::npc_unit_t& unit, act::orders_t& orders, bool show,
                        const unit::unit_t* trigger) {
  if (unit.hide_token) {
    if (show) {
      // The show order and the waited discard share this request, so the view holds it until the
      // discard lets go after 0.1.
      auto request = std::make_shared<int>(0);
      auto shown = std::make_shared<act::show_t>(request, unit.serial, 1, 1);
      set_single_subject(*shown, unit.serial, 1);
      push_order(orders, std::move(shown));
      auto release =
          std::make_shared<act::waited_discard_t>(unit.serial, std::move(request), kShowRequestHold);
      set_single_subject(*release, unit.serial, 1);
      push_order(orders, std::move(release));
    }
    // When the hide just ends, its discard is tied to the trigger if there is one; a played show
    // keeps it on the unit.
    const unit::unit_t& bound = !show && trigger != nullptr ? *trigger : unit;
    push_order(orders, std::shared_ptr<act::discard_t>(make_discard_order(bound, unit.hide_token)));
    end_hide(unit);
  }
  // Done with or without a token, so a unit that was not hiding is disengaged too and its
  // undecided actions are marked as shown.
  unit.get_ai()->engaged = false;
  mark_actions(orders, false);
}

void append_show_suborders(unit::npc_unit_t& unit, act::action_t& action, bool show) {
  if (unit.hide_token) {
    if (show) {
      std::shared_ptr<void> request = std::make_shared<int>(0);
      // The request is copied into the show before the next line moves it away; the other way
      // round the show would get an empty one.
      append_shows(action, {{unit.serial, request}}, 1, 0, 1);
      append_discard_object<6>(action, std::move(request));
    }
    append_discard_object<3>(action, std::shared_ptr<void>(unit.hide_token));
    end_hide(unit);
  }
  unit.get_ai()->engaged = false;
}

std::int32_t update_awareness_suborders(unit::npc_unit_t& unit, act::action_t& action) {
  // A unit with awareness off answers 0 and is not even registered.
  if (!unit.aware_enabled) return 0;
  unit.register_awareness();
  // Results other than 1 and 2 add no suborders and are just passed back.
  const std::int32_t result = unit.check_awareness(true);
  if (result == 1)
    append_hide_suborders(unit, action);
  else if (result == 2)
    append_show_suborders(unit, action, false);
  return result;
}

// Walks by index, so a visit that adds to the list does not invalidate the walk.
void for_each_aware_npc(const std::function<void(unit::npc_unit_t&)>& visit) {
  std::vector<std::shared_ptr<unit::unit_t>>& listed = unit::npc_unit_t::aware_npcs();
  for (std::size_t at = 0; at < listed.size();) {
    // The list's own reference being the last one, the unit is gone.
    if (!listed[at] || listed[at].use_count() == 1) {
      // The index stays put because the next entry slides into the gap: with the second of three
      // gone, the third is now at 1 and is looked at next.
      listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(at));
      continue;
    }
    // This copy keeps the unit alive through the visit even if its list entry goes away meanwhile.
    const std::shared_ptr<unit::unit_t> unit = listed[at++];
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get())) visit(*npc);
  }
}

void install_npc_hiding() {
  // Starts from the rule calls already installed and replaces one of them, so the others survive
  // the reinstall.
  rule_calls_t calls = rule_calls();
  calls.update_awareness = [](unit::npc_unit_t& unit, act::orders_t& orders, std::int32_t result,
                              unit::unit_t* trigger) {
    if (result == 1)
      append_hide_orders(unit, orders, trigger);
    else if (result == 2)
      append_show_orders(unit, orders, false, trigger);
  };
  install_rule_calls(std::move(calls));
}

}  // namespace velkor::battle::logic
