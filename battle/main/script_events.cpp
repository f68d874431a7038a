/*
 * Groups equal gains recorded during a turn and chains one request per group on the view's second
 * driver, in list order. When a request is reached, it appends a step to the script-event queue;
 * that step's callback shows the pop-up or mark and sets the script variables before the label is
 * called. The callbacks of a batch share one counter, which the top node watches through a weak
 * pointer, so the batch counts as open until its last callback is destroyed.
 */
#include "battle/main/script_events.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/main/main.h"
#include "data/sections/reserves.h"
#include "lua/script_variables.h"
#include "scene/core/has_adv.h"

namespace velkor::battle {

namespace {

// The first line of a message, narrow.
std::string first_line(bt_message_t& message) {
  const basic_string_t<char> text = to_narrow_text(message);
  return std::string(text.c_str(), text.size());
}

horizontal_t<int> cell_point(std::int32_t cell) {
  const grid_point_t point = from_grid_no(static_cast<stratum::grid_no>(cell));
  return {point.x, point.z};
}

}  // namespace

std::shared_ptr<driver::node_t> post_request(system_t& system, driver::has_push_t& where, const char* name,
                                             std::function<void()> callback, std::function<void()> on_end) {
  // The request runs later, so the name is copied into a string. The system is held by plain
  // pointer and must outlive the request.
  system_t* target = &system;
  std::string label = name;
  // The lambda is not mutable, so the callbacks are copied into the step. Whatever they hold, such
  // as a batch counter, then lives as long as the step too.
  return system.view->callback(where, name, 0, {},
                               [target, label, callback = std::move(callback), on_end = std::move(on_end)] {
                                 script_event(*target, basic_string_t<char>(label.c_str()), callback, on_end);
                               });
}

void script_event(core::has_adv_t& queue, const basic_string_t<char>& label, std::function<void()> before,
                  std::function<void()> on_end) {
  queue.steps.push_back({basic_string_t<char>(), label, std::move(before), std::move(on_end)});
}

bool post_youkon_events(system_t& system) {
  std::deque<std::int32_t>& cells = data::reserves().id_queue;
  // Without a view the cells stay in the queue for a later call.
  if (cells.empty() || !system.view) return false;
  auto counter = std::make_shared<int>(0);
  Interface::interface_t& view = *system.view;
  // The zero wait only provides a first node for the requests to hang on.
  std::shared_ptr<driver::node_t> chain = view.wait_time(view.second_driver(), 0.0);
  while (!cells.empty()) {
    const std::int32_t cell = cells.front();
    std::uint32_t count = 0;
    // Collects each repeat of the front cell, not just adjacent ones: 5, 9, 5 becomes cell 5 with
    // count 2, then cell 9 with count 1. The front always matches itself, so the outer loop
    // shrinks the queue each time and ends.
    for (auto at = cells.begin(); at != cells.end();) {
      if (*at == cell) {
        ++count;
        at = cells.erase(at);
      } else {
        ++at;
      }
    }
    ++act::event_serial();
    ++*counter;
    system_t* target = &system;
    chain = post_request(system, *chain, "youkon", [target, cell, count, counter] {
      // Message 207 serves a single point and is shown as it is; 208 has a number tag, filled in
      // below.
      bt_message_t message = get_bt_message(count == 1 ? 207 : 208, 0);
      if (count != 1) {
        basic_string_t<char> number;
        number.format("%u", count);
        fill_tag_narrow(message, tag_num, number, nullptr);
      }
      Interface::interface_t& shown = *target->view;
      const auto wait = shown.wait_time(shown.second_driver(), 0.25);
      const act::log_key_halves_t key = act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
      shown.log_unless(*wait, key.low, key.high, first_line(message), {}, {});
      // The mark goes straight to the second driver, while the log line hangs on the 0.25 s wait.
      shown.pop_mark(shown.second_driver(), cell_point(cell));
      SetScriptVar("BtlArg1", static_cast<std::int32_t>(count));
    }, {});
  }
  // The node stores a weak pointer, so after this function returns only the callbacks keep the
  // counter alive. With no top node the events are still queued, but nothing watches them.
  if (const std::shared_ptr<main_t> node = system.controller.lock()) node->message_boxes.push_back(counter);
  return true;
}

namespace {

// Takes the list's first element and every equal one, in list order; one call per group.
template <class Queue>
bool post_groups(system_t& system, gain_list_t& list, Queue queue) {
  if (list.empty() || !system.view) return false;
  auto counter = std::make_shared<int>(0);
  Interface::interface_t& view = *system.view;
  std::shared_ptr<driver::node_t> chain = view.wait_time(view.second_driver(), 0.0);
  while (!list.empty()) {
    // A copy is needed, because erase compares against it while shifting the very elements the
    // front belongs to. For {7,3}, {8,3}, {7,3} the loop makes two calls.
    const std::pair<std::int32_t, std::int32_t> group = list.front();
    std::erase(list, group);
    ++act::event_serial();
    ++*counter;
    // Each group hangs on the node returned for the one before, which keeps the events in order.
    chain = queue(*chain, group.first, group.second, counter);
  }
  if (const std::shared_ptr<main_t> node = system.controller.lock()) node->message_boxes.push_back(counter);
  return true;
}

}  // namespace

namespace {

gain_list_t take_gains(bool kotodama) {
  gain_list_t taken;
  std::vector<std::pair<std::int32_t, std::int32_t>>& pairs = data::reserves().pairs;
  // Both lists are split by one test, so each pair belongs to exactly one of them: a top byte of
  // 0x08 is a kotodama, anything else a capture. The predicate also collects what it removes,
  // which works because erase_if calls it once per element.
  std::erase_if(pairs, [&](const std::pair<std::int32_t, std::int32_t>& gain) {
    if (((static_cast<std::uint32_t>(gain.first) >> 24) == 0x08) != kotodama) return false;
    taken.push_back(gain);
    return true;
  });
  return taken;
}

}  // namespace

gain_list_t take_capture_gains() { return take_gains(false); }
gain_list_t take_kotodama_gains() { return take_gains(true); }

bool post_capture_events(system_t& system, gain_list_t& captures) {
  system_t* target = &system;
  // The captures list is emptied as its groups are queued, unless there is no view; then it is
  // left as it was.
  return post_groups(system, captures,
                     [target](driver::node_t& chain, std::int32_t id, std::int32_t cell, std::shared_ptr<int> counter) {
                       Interface::interface_t& view = *target->view;
                       const auto wait = view.wait_time(chain, 0.0);
                       return post_request(*target, *wait, "capture", [target, id, cell, counter] {
                         Interface::interface_t& shown = *target->view;
                         const horizontal_t<int> point = cell_point(cell);
                         // The pop-up takes its numbers in the order id, x, z. A double holds a
                         // 32-bit id exactly.
                         std::vector<double> numbers{static_cast<double>(id), static_cast<double>(point.x),
                                                     static_cast<double>(point.z)};
                         shown.callback(shown.second_driver(), "capture_popup", 0, std::move(numbers), {});
                         SetScriptVar("BtlArg0", id);
                       }, {});
                     });
}

bool post_kotodama_events(system_t& system, gain_list_t& kotodama) {
  system_t* target = &system;
  return post_groups(system, kotodama,
                     [target](driver::node_t& chain, std::int32_t id, std::int32_t cell, std::shared_ptr<int> counter) {
                       return post_request(*target, chain, "kotodama", [target, id, cell, counter] {
                         bt_message_t message = get_bt_message(206, 0);
                         fill_id_name(message, id);
                         Interface::interface_t& shown = *target->view;
                         const auto wait = shown.wait_time(shown.second_driver(), 0.25);
                         const act::log_key_halves_t key =
                             act::split_log_key(static_cast<std::uint64_t>(act::event_serial()));
                         shown.log_unless(*wait, key.low, key.high, first_line(message), {}, {});
                         // For id 0x08300012 the shift leaves 0x083 and the mask gives level 3;
                         // the low 16 bits sent as BtlArg0 are 0x12, or 18.
                         const std::int32_t level = (id >> 20) & 0xF;
                         shown.pop_kind_mark(shown.second_driver(), id, cell_point(cell));
                         SetScriptVar("BtlArg0", id & 0xFFFF);
                         SetScriptVar("BtlArg1", level);
                       }, {});
                     });
}

}  // namespace velkor::battle
