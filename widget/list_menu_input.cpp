// The list menu's input node: the grid's inputs queued as actions, offered to the owner and fed
// back to the grid; its decide notifications turned into handler calls with the row's payload;
// injected decides and cancels.
#include "device/input/input_application.h"
#include "widget/list_menu.h"

namespace velkor::widget::menu {

// Drains the event queue and returns true if it held anything, even when no handler was set for an
// event. With neither handler present the events are dropped, so they cannot fire later.
bool menu_t::dispatch_events(const inputter::state_t& state) {
  if (!on_decide && !on_cancel) {
    events.clear();
    return false;
  }
  if (events.empty()) return false;
  // A click just released on the close button, when an empty decide is to count as its cancel.
  bool close_noted = close_button && close_button->cancel_on_empty_decide == 1 && close_button->shown_state == 2 &&
                     (close_button->state == 0 || close_button->state == 1);
  while (!events.empty()) {
    const event_t e = events.front();
    // Removed before the handler runs, so an event is not delivered twice if the handler leads
    // back here.
    events.pop_front();
    const Item* item = e.index >= 0 ? grid->GetItem({0, e.index}) : nullptr;
    const any::CAny* payload = item != nullptr ? row_payload(*item) : nullptr;
    // A copy: the handler may replace itself.
    RowHandler handler = e.decided ? on_decide : on_cancel;
    // The first decide without a row uses up the noted click and becomes a cancel with the close
    // button's payload. Further empty decides in the same pass go to the decide handler with a
    // null row.
    if (e.decided && item == nullptr && close_noted) {
      close_noted = false;
      handler = on_cancel;
      payload = &close_button->payload;
    }
    if (handler) handler(state, item, payload, e.by_pointer);
  }
  return true;
}

// Leaves `shown_state` as the last draw set it. dispatch_events() relies on that to recognise a
// close button that was drawn pressed and has just been let go.
void menu_t::reset_button_states() {
  for (aux_button_t* b : {close_button.get(), left_button.get(), right_button.get()}) {
    if (b == nullptr) continue;
    b->state = 0;
    b->traits->set_state(0);
  }
}

// Runs one button's press cycle: a press takes the focus, a hold may fire repeatedly, and the
// release gives the focus back and may fire a click. A button with no image on show ignores input
// and keeps its state.
void menu_t::button_input(aux_button_t& b, const inputter::state_t& state, const PageHandler& target) {
  if (b.shown_entry == nullptr) return;
  auto& shared_state = const_cast<inputter::state_t&>(state);
  // Without a cursor the coordinates stay NaN, which lies outside every rectangle that is set.
  float x = std::numeric_limits<float>::quiet_NaN(), y = x;
  if (state.cursor != nullptr) {
    state.cursor->update();
    x = state.cursor->value.first.x;
    y = state.cursor->value.first.y;
  }
  DIApplication* in = DIApplication::Instance();
  const bool down = in != nullptr && (in->snapshot().mouse.buttons[0] & kInputDown) != 0;
  const bool was_down = in != nullptr && (in->snapshot().previous_mouse.buttons[0] & kInputDown) != 0;
  const bool inside = b.inside(x, y, down);
  if (b.state == 2 || b.state == 3) {
    if (down) {
      b.state = inside ? 2 : 3;
      b.traits->set_state(b.state);
      const auto [fire, repeating] = b.traits->hold(inside);
      if (fire && target) target(state, nullptr, &b.payload, repeating, true);
      return;
    }
    // Clears the focus only if this widget still holds it, so a focus taken by another node
    // meanwhile is left alone.
    if (state.inputs != nullptr) {
      auto focus = state.inputs->focus.lock();
      if (focus.get() == static_cast<inputter::node_t*>(this)) state.inputs->focus.reset();
    }
    shared_state.fresh = false;
    b.state = inside ? 1 : 0;
    b.traits->set_state(b.state);
    // release() stands first in the condition because it also resets the hold timing, which must
    // happen even when there is no target.
    if (b.traits->release(inside) && target) target(state, nullptr, &b.payload, false, true);
    return;
  }
  // Needs the button to go down in this very snapshot, so dragging an already held mouse button
  // onto the image does not press it.
  if (inside && down && !was_down) {
    if (state.inputs != nullptr) state.inputs->focus = std::static_pointer_cast<inputter::node_t>(shared_from_this());
    shared_state.fresh = false;
    b.state = 2;
    b.traits->set_state(2);
    b.traits->press();
    return;
  }
  b.state = inside ? 1 : 0;
  b.traits->set_state(b.state);
}

// Each call does one kind of work, in this order: queued actions, then one step of an injected
// command, then the pointer on the image buttons. The buttons are therefore not polled while
// either queue holds something.
void menu_t::input(const inputter::state_t& state) {
  // The container serves a state it owns; taking input clears its `fresh` for later nodes.
  auto& shared_state = const_cast<inputter::state_t&>(state);
  // A state already taken by another node drops the queued actions and events, so they do not act
  // later. Injected commands stay queued.
  if (!state.fresh) {
    actions.clear();
    events.clear();
    return;
  }
  if (on_frame) {
    // The hook may rebuild the node's menu, dropping this widget.
    std::shared_ptr<void> keep = shared_from_this();
    if (on_frame(state)) {
      shared_state.fresh = false;
      return;
    }
  }
  if (!actions.empty()) {
    reset_button_states();
    // Events already waiting go out before the first action, and those an action causes go out
    // before the next one, so handlers see them in order.
    bool handled = dispatch_events(state);
    while (!actions.empty()) {
      const action_t a = actions.front();
      actions.pop_front();
      menu2::Input_ID id = static_cast<menu2::Input_ID>(a.id);
      bool is_repeat = a.is_repeat != 0, by_pointer = a.by_pointer != 0;
      if (on_input_id) {
        menu2::Input_ID changed = id;
        handled |= on_input_id(state, *grid, changed, is_repeat, by_pointer);
        // A hook that leaves 0 here keeps the original id.
        if (changed != 0) id = changed;
      }
      // `|=` evaluates its right side every time, so the grid still gets the input after the hook
      // has handled it; `||` would skip it.
      handled |= grid->ExecuteInput(id, is_repeat, by_pointer);
      handled |= dispatch_events(state);
    }
    if (handled) shared_state.fresh = false;
    return;
  }
  if (!injected.empty()) {
    reset_button_states();
    injected_t& command = injected.front();
    // A command with a cursor spans several calls: the first hands the cursor to `pending_cursor`,
    // later ones wait until that is cleared, then the id is queued as an action, which the next
    // call with a fresh state executes.
    if (command.cursor != kNoCursor) {
      pending_cursor = command.cursor;
      command.cursor = kNoCursor;
    } else if (pending_cursor == kNoCursor) {
      actions.push_back({command.id, static_cast<uint8_t>(command.flags != 0), static_cast<uint8_t>(command.flags != 0)});
      injected.pop_front();
    }
    return;
  }
  const PageHandler close_target = [this](const inputter::state_t& s, const Item*, const any::CAny* payload,
                                          bool repeating, bool fired) {
    if (repeating) return false;
    return on_cancel ? on_cancel(s, nullptr, payload, fired) : false;
  };
  if (close_button) button_input(*close_button, state, close_target);
  if (left_button) button_input(*left_button, state, on_left);
  if (right_button) button_input(*right_button, state, on_right);
}

}  // namespace velkor::widget::menu
