/*
 * Collects battle-log text in a list and later hands it on by one of two routes. The play methods
 * chain the lines on the view's queue, while move_into_orders turns them into log orders; both
 * empty the list. Both also set a shared flag that survives the emptying, and append_pause uses it
 * up. Text must therefore be added first, then played or moved, and the pause requested last.
 */
#include "battle/main/log_batch.h"

#include "battle/act/orders.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"

namespace velkor::battle {

namespace {

// The message describing a floor object of the type; 0 for none.
std::int32_t lower_message(std::int32_t type) {
  if (type == 3 || type == 5 || type == 12) return 0x6E;
  if (type == 4) return 0x6F;
  if (type >= 6 && type <= 11) return 0x6D;
  return 0;
}

}  // namespace

// The serial is read once here, so the lines played from this batch share one log key. Lines moved
// into orders take the serial current at that moment instead.
log_batch_t::log_batch_t(system_t& system)
    : system(&system), view(system.view.get()), serial(act::event_serial()) {}

void log_batch_t::add_lower_lines(const unit::lower_t& object) {
  const std::int32_t message = lower_message(object.info != nullptr ? object.info->kind : 0);
  if (message == 0) return;
  const std::int32_t count = get_bt_text_count(2, message);
  bool first = true;
  for (std::int32_t i = 0; i < count; ++i) {
    bt_message_t text = get_bt_message(message, i);
    unit::fill_lower_name(text, object);
    basic_string_t<char> narrow = to_narrow_text(text);
    if (narrow.empty()) continue;
    // Empty lines are skipped before the mark is given, so it falls on the first line actually
    // stored, where drop_last_description() looks for it.
    lines.push_back({std::move(narrow), first});
    first = false;
  }
}

void log_batch_t::add_message(std::int32_t id, const std::function<void(bt_message_t&)>& fill) {
  const std::int32_t count = get_bt_text_count(2, id);
  for (std::int32_t i = 0; i < count; ++i) {
    bt_message_t text = get_bt_message(id, i);
    if (fill) fill(text);
    basic_string_t<char> narrow = to_narrow_text(text);
    if (!narrow.empty()) lines.push_back({std::move(narrow), false});
  }
}

// Messages added after the description go too. With lines A (first), b, C (first), d, the search
// stops at C and leaves A and b. An empty list is left unchanged.
void log_batch_t::drop_last_description() {
  auto first = lines.end();
  while (first != lines.begin()) {
    --first;
    if (first->first) break;
  }
  lines.erase(first, lines.end());
}

log_batch_t::node_ptr log_batch_t::play(node_ptr start, const std::weak_ptr<void>& owner) {
  if (lines.empty() || view == nullptr || !start) return start;
  node_ptr at = std::move(start);
  const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(serial));
  for (const line_t& line : lines) {
    at = view->log_unless(*at, key.low, key.high, line.text, owner, {});
    added = true;
  }
  lines.clear();
  return at;
}

// Without a start node the first line is pushed on the second queue, and each later one behind the
// node just returned, which keeps them in order.
log_batch_t::node_ptr log_batch_t::play_after(node_ptr start, const std::weak_ptr<void>& owner) {
  if (!start && view != nullptr && !lines.empty()) {
    // The view's second queue stands first in the chain; its pushes return the command nodes.
    node_ptr at;
    const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(serial));
    for (const line_t& line : lines) {
      driver::has_push_t& where = at ? static_cast<driver::has_push_t&>(*at) : view->second_driver();
      at = view->log_unless(where, key.low, key.high, line.text, owner, {});
      added = true;
    }
    lines.clear();
    return at;
  }
  return play(std::move(start), owner);
}

void log_batch_t::append_pause(const node_ptr& node) {
  // Clearing the flag makes a second call do nothing until more lines are shown, so pauses do not
  // pile up.
  if (!added || view == nullptr) return;
  added = false;
  driver::has_push_t& where = node ? static_cast<driver::has_push_t&>(*node) : view->second_driver();
  const node_ptr pause = view->wait_time(where, 0.5);
  if (pause && system->life) system->life->tokens.push_back(pause);
}

void log_batch_t::move_into_orders(act::orders_t& orders, const std::weak_ptr<void>& owner) {
  if (lines.empty()) return;
  orders.reserve(orders.size() + lines.size());
  // The orders are built in a separate list and inserted in one step, because putting them in
  // front one by one would reverse them.
  act::orders_t moved;
  for (const line_t& line : lines) {
    moved.push_back(std::make_shared<act::log_t>(act::event_serial(), std::string(line.text.c_str(), line.text.size()),
                                                 owner));
    added = true;
  }
  orders.insert(orders.begin(), moved.begin(), moved.end());
  lines.clear();
}

}  // namespace velkor::battle
