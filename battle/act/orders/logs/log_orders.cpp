/*
 * Builds log orders and hangs their text in the battle log behind a node. An order takes its log
 * key at construction and carries it until it plays; its own lines then go out first, followed by
 * its log-line suborders, each under the key that suborder holds. The same suborder pass can run
 * without an order, straight on the view's second driver. Playing an action also lives here: the
 * base step, then its sequence, then the orders attached to it.
 */
#include "battle/act/orders/logs/log_orders.h"

#include <utility>

#include "battle/act/action.h"
#include "battle/act/sequence/action_sequence.h"
#include "battle/act/order_delay.h"
#include "battle/act/orders.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

log_t::log_t(std::vector<std::int32_t> units, std::string text, std::weak_ptr<void> pin)
    : log_key(static_cast<std::uint64_t>(event_serial())), pin(std::move(pin)) {
  this->units = std::move(units);
  // An empty text adds no line, so such an order writes only what is appended later.
  if (!text.empty()) lines.push_back(std::move(text));
}

log_t::log_t(double delay, std::vector<std::int32_t> units, std::string text) : log_t(std::move(units), std::move(text)) {
  this->delay = delay;
}

log_t::log_t(double delay, std::int32_t acting_unit, std::string text) : log_t(std::vector<std::int32_t>{}, std::move(text)) {
  subject = acting_unit;
  barrier = 1;
  this->delay = delay;
}

log_t::log_t(std::int64_t key, std::string text, std::weak_ptr<void> pin)
    : log_t(std::vector<std::int32_t>{}, std::move(text), std::move(pin)) {
  // Replaces the event serial that the delegated constructor has just stored.
  log_key = static_cast<std::uint64_t>(key);
  // Of no unit and waiting: written in the second queue as soon as it plays.
  barrier = 1;
}

std::unique_ptr<log_t> make_log(std::vector<std::int32_t> units, std::string text, std::weak_ptr<void> pin) {
  return std::make_unique<log_t>(std::move(units), std::move(text), std::move(pin));
}

toppable_t::node_ptr log_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  node_ptr wait;
  // `wait` is declared outside the call so that a delay node placed in it lives as long as `where`
  // is used.
  driver::has_push_t& where = behind_delay(*iface, previous, delay, wait);
  const log_key_halves_t key = split_log_key(log_key);
  for (const std::string& line : lines) iface->log_unless(where, key.low, key.high, line, pin, {});
  play_log_lines(*iface, where, suborders);
  // The answer is the starting node and not the delayed one, so an order chained on it does not
  // sit out this delay.
  return node_of(previous);
}

void play_log_lines(Interface::interface_t& iface, driver::has_push_t& where, const suborders_t& suborders) {
  for (const std::shared_ptr<suborder_t>& suborder : suborders) {
    const auto* line = dynamic_cast<const show_log_t<0>*>(suborder.get());
    // The cast gives null both for a null entry and for a suborder of another kind, so either is
    // passed over.
    if (line == nullptr || !line->text) continue;
    const log_key_halves_t key = split_log_key(line->log_key);
    iface.log_unless(where, key.low, key.high, *line->text, line->owner, line->cancel);
  }
}

void play_log_lines(runner_t& runner, const suborders_t& suborders) {
  if (runner.iface != nullptr) play_log_lines(*runner.iface, runner.iface->second_driver(), suborders);
}

void action_t::play(runner_t& runner) {
  order_t::play(runner);
  if (runner.iface != nullptr) build_action_sequence(*this, runner);
  for (const std::shared_ptr<order_t>& attached : attached_orders)
    if (attached) attached->play(runner);
}

}  // namespace velkor::battle::act
