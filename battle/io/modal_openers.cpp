/*
 * Opens pop-ups over the battle's command wait and closes that wait. A pop-up is registered first,
 * weakly in the watch list and also in the node's message boxes. Only then is the sound played
 * and, when it was opened by a command, the input spent and the win flow run. A null pop-up stops
 * the opening before all of that.
 */
#include "battle/io/modal_openers.h"

#include "battle/core/system.h"
#include "battle/main/main.h"
#include "scene/links/scene_links.h"

namespace velkor::battle {
namespace {

void play_open_sound() {
  const auto& effect = scene_links::shell().play_effect;
  if (effect) effect("se001");
}

// Registers the pop-up with the battle's watch list and the node's boxes.
bool register_popup(main_t& main, const std::shared_ptr<void>& popup) {
  if (!popup) return false;
  // Expired entries leave from the two ends only; one between live pop-ups stays until it reaches
  // an end.
  std::deque<std::weak_ptr<void>>& watch = main.system->modal_watch;
  while (!watch.empty() && watch.front().expired()) watch.pop_front();
  while (!watch.empty() && watch.back().expired()) watch.pop_back();
  watch.push_back(popup);
  main.message_boxes.push_back(popup);
  return true;
}

}  // namespace

void end_command_input(main_t& main, inputter::state_t& state, bool with_sound) {
  if (with_sound) play_open_sound();
  state.fresh = false;
  main.run_win_flow(state);
}

bool open_modal(main_t& main, const std::shared_ptr<void>& popup) {
  if (!register_popup(main, popup)) return false;
  play_open_sound();
  return true;
}

bool open_modal_from_command(main_t& main, inputter::state_t& state, const std::shared_ptr<void>& popup) {
  if (!register_popup(main, popup)) return false;
  end_command_input(main, state, true);
  main.swallow_repeat = true;
  return true;
}

void open_manual(main_t& main, inputter::state_t& state) {
  // Cleared even when there is no view and nothing opens.
  main.menu_latch = false;
  if (!main.system->view) return;
  std::shared_ptr<void> popup = main.system->view->manual_popup();
  open_modal_from_command(main, state, popup);
}

}  // namespace velkor::battle
