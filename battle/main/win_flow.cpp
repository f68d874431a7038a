// The end of a battle: the player's loss ends it, and when the scripts reserved the victory
// check, an emptied floor raises "win_event".
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/main/message_boxes.h"
#include "battle/main/main.h"
#include "battle/main/script_events.h"
#include "battle/unit/object.h"
#include "data/items/item_text.h"
#include "data/sections/game_variables.h"

namespace velkor::battle {

void main_t::run_win_flow(const inputter::state_t& state) {
  // Taken before update_phase, so the victory check can tell whether the wait for a command began
  // during this very call.
  const bool was_waiting = command_wait;
  update_phase(state);

  if (defeat_armed && ready && !command_wait && !has_player(*system)) {
    // Disarmed at once, so later frames do not open a second question box.
    defeat_armed = false;
    if (system->finish_soon) {
      suicide();
      return;
    }
    // Either answer ends the battle: the log history the yes opens cannot be shown yet.
    const string_t name = get_bt_text(1, data::get_signed(0));
    const string_t question = data::format_data_text(get_bt_text(0, 26), 's', name.c_str(), 0);
    const string_t detail = get_bt_text(0, 27);
    // A weak handle lets an answer that arrives after the node is gone do nothing.
    const std::weak_ptr<main_t> node = system->controller;
    const std::shared_ptr<void> box =
        open_question_box(std::string(question.c_str(), question.length()),
                          std::string(detail.c_str(), detail.length()), [node](bool) {
                            if (const std::shared_ptr<main_t> self = node.lock()) self->suicide();
                          });
    if (!box) {
      suicide();
      return;
    }
    message_boxes.push_back(box);
    view->sound(view->second_driver(), "se001");
    update_phase(state);
  }

  std::int32_t& counter = system->general.win_event_state;
  // State 1 checks only in the call where the wait for a command begins; a higher state checks at
  // once if the wait is already on. From 2, a floor that still has counting units drops the state
  // to 1, so the next check comes with the next wait.
  if (counter != 0 && command_wait && (!was_waiting || counter > 1)) {
    for (const auto& [serial, unit] : system->units) {
      if (unit && ((unit->type >> 8) & 0xFF) != 0) {
        counter = 1;
        return;
      }
    }
    // Cleared before the request is posted, so one reservation raises the event once.
    counter = 0;
    const bool finish = system->finish_soon;
    std::function<void()> on_end;
    if (finish) {
      std::weak_ptr<core::core_t> weak = system->weak_from_this();
      system_t* target = system;
      on_end = [weak, target] {
        // The raw system pointer is usable only while the core lives, so this test must come
        // before target is touched.
        if (weak.expired()) return;
        if (const std::shared_ptr<main_t> node = target->controller.lock()) node->suicide();
      };
    }
    const std::shared_ptr<driver::node_t> after = view->first_driver().join_all();
    const auto wait = view->wait_time(*after, finish ? 2.0 : 0.0);
    post_request(*system, *wait, "win_event", {}, std::move(on_end));
    update_phase(state);
  }
}

}  // namespace velkor::battle
