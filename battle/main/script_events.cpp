#include "battle/main/script_events.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "battle/act/order.h"
#include "battle/bt_text.h"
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

}  // namespace

std::shared_ptr<driver::node_t> post_request(system_t& system, driver::has_push_t& where, const char* name,
                                             std::function<void()> callback, std::function<void()> on_end) {
  system_t* target = &system;
  std::string label = name;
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
  if (cells.empty() || !system.view) return false;
  auto counter = std::make_shared<int>(0);
  Interface::interface_t& view = *system.view;
  std::shared_ptr<driver::node_t> chain = view.wait_time(view.second_driver(), 0.0);
  while (!cells.empty()) {
    const std::int32_t cell = cells.front();
    std::uint32_t count = 0;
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
      bt_message_t message = get_bt_message(count == 1 ? 207 : 208, 0);
      if (count != 1) {
        basic_string_t<char> number;
        number.format("%u", count);
        fill_tag_narrow(message, tag_num, number, nullptr);
      }
      Interface::interface_t& shown = *target->view;
      const auto wait = shown.wait_time(shown.second_driver(), 0.25);
      shown.log_unless(*wait, act::event_serial(), first_line(message), {}, {});
      const grid_point_t point = from_grid_no(static_cast<stratum::grid_no>(cell));
      shown.callback(shown.second_driver(), "popup_image", 0,
                     {1014.0, static_cast<double>(point.x), static_cast<double>(point.z)}, {});
      SetScriptVar("BtlArg1", static_cast<std::int32_t>(count));
    }, {});
  }
  if (const std::shared_ptr<main_t> node = system.controller.lock()) node->message_boxes.push_back(counter);
  return true;
}

}  // namespace velkor::battle
