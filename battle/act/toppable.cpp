/*
 * Plays a top-level order: it finds the node to start from, runs execute behind it, and records
 * the result as the node that later chained orders of the same units follow. The start is the
 * subject's last node if the order is chained and has one, otherwise a node built from the barrier
 * and queue settings.
 */
#include "battle/act/toppable.h"

#include "battle/act/runner.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::act {
namespace {

// A list of one unit, kept from one order to the next: most orders of a turn select over their
// subject alone, and the selection only reads the list.
const std::vector<std::int32_t>& lone_unit(std::int32_t unit) {
  // The next call on the same thread overwrites the list, so the reference must not be kept.
  static thread_local std::vector<std::int32_t> units(1);
  units[0] = unit;
  return units;
}

}  // namespace

toppable_t::~toppable_t() { give_back_spare(std::move(units)); }

void toppable_t::play(runner_t& player) {
  if (!has_work()) return;
  Interface::interface_t& view = *player.iface;
  const bool has_units = subject != 0 || !units.empty();
  const bool follows_chain = has_units && chained;
  node_ptr previous;
  if (follows_chain) previous = player.last_nodes[subject];
  if (!previous) {
    if (subject != 0 && !units.empty()) {
      // Moving the subject into the list lets one selection cover all units; the zeroed subject is
      // then recorded by the loop at the end.
      units.push_back(subject);
      subject = 0;
    }
    const std::vector<std::int32_t>& selected = units.empty() ? lone_unit(subject) : units;
    // The watch has just a weak reference to the counter. The owning one moves into a release
    // behind the selected commands, which is what ends the wait.
    if (barrier && has_units) {
      auto counter = driver::make_token();
      previous = view.wait_watch(view.second_driver(), std::weak_ptr<void>(counter));
      const node_ptr pending_commands =
          view.select_actor_commands(queue == 2 ? view.first_driver() : view.second_driver(), selected);
      view.release(*pending_commands, std::move(counter));
    } else if (has_units) {
      previous = view.select_actor_commands(view.first_driver(), selected);
    } else if (!barrier) {
      // An order without units joins the whole first driver; with the barrier set, previous stays
      // null and execute gets the second driver itself.
      previous = view.first_driver().join_all();
    }
  }
  // Set for the length of execute, whose base version reads it to record the order.
  runner = &player;
  const node_ptr result = previous ? execute(player.iface, *previous) : execute(player.iface, view.second_driver());
  runner = nullptr;
  if (follows_chain && result) {
    if (subject != 0) player.last_nodes[subject] = result;
    for (std::int32_t unit : units) player.last_nodes[unit] = result;
  }
  pending = 0;
}

toppable_t::node_ptr toppable_t::execute(Interface::interface_t*, driver::has_push_t& previous) {
  if (runner->recording()) runner->record(kind(), serials());
  return node_of(previous);
}

std::shared_ptr<driver::node_t> node_of(driver::has_push_t& where) {
  auto* node = dynamic_cast<driver::node_t*>(&where);
  return node != nullptr ? node->shared_from_this() : nullptr;
}

}  // namespace velkor::battle::act
