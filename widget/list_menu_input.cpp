// The list menu's input node: the grid's inputs queued as actions, offered to the owner and fed
// back to the grid; its decide notifications turned into handler calls with the row's payload;
// injected decides and cancels.
#include "widget/list_menu.h"

namespace velkor::widget::menu {

bool menu_t::dispatch_events(const inputter::state_t& state) {
  if (!on_decide && !on_cancel) {
    events.clear();
    return false;
  }
  if (events.empty()) return false;
  while (!events.empty()) {
    const event_t e = events.front();
    events.pop_front();
    const Item* item = e.index >= 0 ? grid->GetItem({0, e.index}) : nullptr;
    const any::CAny* payload = item != nullptr ? row_payload(*item) : nullptr;
    // A copy: the handler may replace itself.
    const RowHandler handler = e.decided ? on_decide : on_cancel;
    if (handler) handler(state, item, payload, e.by_pointer);
  }
  return true;
}

void menu_t::input(const inputter::state_t& state) {
  // The container serves a state it owns; taking input clears its `fresh` for later nodes.
  auto& shared_state = const_cast<inputter::state_t&>(state);
  if (!state.fresh) {
    actions.clear();
    events.clear();
    return;
  }
  if (!actions.empty()) {
    bool handled = dispatch_events(state);
    while (!actions.empty()) {
      const action_t a = actions.front();
      actions.pop_front();
      menu2::Input_ID id = static_cast<menu2::Input_ID>(a.id);
      bool is_repeat = a.is_repeat != 0, by_pointer = a.by_pointer != 0;
      if (on_input_id) {
        menu2::Input_ID changed = id;
        handled |= on_input_id(state, *grid, changed, is_repeat, by_pointer);
        if (changed != 0) id = changed;
      }
      handled |= grid->ExecuteInput(id, is_repeat, by_pointer);
      handled |= dispatch_events(state);
    }
    if (handled) shared_state.fresh = false;
    return;
  }
  if (!injected.empty()) {
    injected_t& command = injected.front();
    if (command.cursor != kNoCursor) {
      pending_cursor = command.cursor;
      command.cursor = kNoCursor;
    } else if (pending_cursor == kNoCursor) {
      actions.push_back({command.id, static_cast<uint8_t>(command.flags != 0), static_cast<uint8_t>(command.flags != 0)});
      injected.pop_front();
    }
  }
}

}  // namespace velkor::widget::menu
