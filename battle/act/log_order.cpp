/*
 * Plays log orders and actions once the base order has played. Log lines go to the view's second
 * driver, an order's own lines before those in its suborders; an action builds its sequence and
 * then plays its attached orders. Without a view the log output and the sequence are skipped.
 */
#include "battle/act/action.h"
#include "battle/act/action_sequence.h"
#include "battle/act/orders.h"
#include "battle/act/runner.h"
#include "battle/core/view.h"

namespace velkor::battle::act {

void play_log_lines(runner_t& runner, const suborders_t& suborders) {
  if (runner.iface == nullptr) return;
  for (const std::shared_ptr<suborder_t>& suborder : suborders) {
    // The cast picks out the log suborders; other kinds are passed over.
    const auto* line = dynamic_cast<const show_log_t<0>*>(suborder.get());
    if (line == nullptr || !line->text) continue;
    runner.iface->log_unless(runner.iface->second_driver(), static_cast<std::int64_t>(line->log_key), *line->text,
                             line->owner, line->cancel);
  }
}

void log_t::play(runner_t& runner) {
  order_t::play(runner);
  if (runner.iface == nullptr) return;
  for (const std::string& line : lines)
    runner.iface->log_unless(runner.iface->second_driver(), command_serial, line, owner, {});
  play_log_lines(runner, suborders);
}

void action_t::play(runner_t& runner) {
  order_t::play(runner);
  if (runner.iface != nullptr) build_action_sequence(*this, runner);
  // Attached orders play even without a view.
  for (const std::shared_ptr<order_t>& attached : attached_orders)
    if (attached) attached->play(runner);
}

}  // namespace velkor::battle::act
