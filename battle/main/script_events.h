#pragma once
// End-of-turn script events: the gains the rules recorded during a turn become log lines, pop-ups
// and script events, each event a step of the battle process's script-event queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "vlib/text/basic_string.h"

namespace velkor::core {
class has_adv_t;
}
namespace velkor::driver {
class node_t;
class has_push_t;
}

namespace velkor::battle {

class system_t;

// Appends the event to the queue: its label is called in the battle's script after `before`
// runs; `on_end` runs in the first frame after the event has ended.
void script_event(core::has_adv_t& queue, const basic_string_t<char>& label, std::function<void()> before,
                  std::function<void()> on_end);

// A named request: when `where` reaches it, the event joins the script-event queue with
// `callback` run before its label and `on_end` after it.
std::shared_ptr<driver::node_t> post_request(system_t& system, driver::has_push_t& where, const char* name,
                                             std::function<void()> callback, std::function<void()> on_end);

// One "youkon" event per cell of the youkon queue with the number of points collected there;
// true when any was queued. The top node stays busy until every event has been served.
bool post_youkon_events(system_t& system);

// Pairs of {id, grid number} recorded during a turn, read and emptied by the events below.
using gain_list_t = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The gains of the turn, taken out of the reserves' pair list, where the rules record captures
// and kotodama side by side; a kotodama id carries the kind byte 0x08.
gain_list_t take_capture_gains();
gain_list_t take_kotodama_gains();

// One "capture" event per distinct {unit id, cell}: the capture pop-up and "BtlArg0".
bool post_capture_events(system_t& system, gain_list_t& captures);
// One "kotodama" event per distinct {kotodama id, cell}: the line, the pop-up of its level, and
// "BtlArg0" (the low 16 bits of the id) and "BtlArg1" (bits 20 to 23).
bool post_kotodama_events(system_t& system, gain_list_t& kotodama);

}  // namespace velkor::battle
