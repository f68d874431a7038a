// The container's per-frame input: held menu inputs sampled from the input state, press, repeat
// and release events, the wheel, the long cancel, and the dispatch to the front group.
#include <cmath>
#include <limits>

#include "device/input/input_application.h"
#include "menu2/advancables.h"
#include "menu2/callback_menu.h"
#include "menu2/callback_menu_links.h"
#include "menu2/widgets.h"
#include "platform/clock/elapsed_time.h"

namespace menu2 {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool Down(uint8_t value) { return (value & kInputDown) != 0; }

constexpr double kPi = 3.14159265358979323846;

// The stick's direction as an input id, or 0.
int StickDirection(const InputSnapshot& in) {
  // Scales each side by its own limit, so an uneven range still reaches 1 at both ends: -500 with
  // an axis_min of -1000 gives -0.5.
  const auto axis = [&](int value) -> double {
    // An axis without a range on one side counts as centred there.
    if (value >= 0) return in.axis_max > 0 ? static_cast<double>(value) / in.axis_max : 0.0;
    return in.axis_min < 0 ? static_cast<double>(value) / -static_cast<double>(in.axis_min) : 0.0;
  };
  const double x = axis(in.pad.stick_x);
  const double y = axis(in.pad.stick_y);
  if (std::hypot(x, y) < 0.5) return 0;
  double angle = std::atan2(y, x);
  if (std::isnan(angle)) return 0;
  while (angle < 0) angle += 2 * kPi;
  angle = std::fmod(angle, 2 * kPi);
  // Positive y is down, so angles grow clockwise from the right and each direction owns a quarter
  // turn. A stick pushed fully up gives -pi/2, which the loop above raises to 3pi/2, inside the
  // INPUT_UP sector. An exact diagonal goes to the sector that starts there.
  if (angle >= kPi / 4 && angle < 3 * kPi / 4) return INPUT_DOWN;
  if (angle >= 3 * kPi / 4 && angle < 5 * kPi / 4) return INPUT_LEFT;
  if (angle >= 5 * kPi / 4 && angle < 7 * kPi / 4) return INPUT_UP;
  return INPUT_RIGHT;
}

std::array<bool, 25> HeldInputs(const InputSnapshot& in) {
  std::array<bool, 25> held{};
  const auto key = [&](int vk) { return Down(in.keys[vk]); };
  const auto pad = [&](int b) { return Down(in.pad.joystick.buttons[b]); };
  const auto button = [&](int b) { return Down(in.mouse.buttons[b]); };
  // Shift splits one key into two inputs, such as page up and page left, but does not affect pad
  // or mouse buttons.
  const bool shift = key(0xA0) || key(0xA1);
  const int stick = StickDirection(in);
  held[INPUT_UP] = key(0x26) || key(0x68) || stick == INPUT_UP;
  held[INPUT_DOWN] = key(0x28) || key(0x62) || stick == INPUT_DOWN;
  held[INPUT_LEFT] = key(0x25) || key(0x64) || stick == INPUT_LEFT;
  held[INPUT_RIGHT] = key(0x27) || key(0x66) || stick == INPUT_RIGHT;
  held[INPUT_PAGE_UP] = (key(0x21) && !shift) || pad(4) || button(4);
  held[INPUT_PAGE_DOWN] = (key(0x22) && !shift) || pad(5) || button(3);
  held[INPUT_PAGE_LEFT] = key(0x21) && shift;
  held[INPUT_PAGE_RIGHT] = key(0x22) && shift;
  held[INPUT_HOME] = key(0x24) && !shift;
  held[INPUT_END] = key(0x23) && !shift;
  held[INPUT_FIRST_LINE] = key(0x24) && shift;
  held[INPUT_LAST_LINE] = key(0x23) && shift;
  held[INPUT_PREV_MENU] = (key(0x09) && shift) || pad(6);
  held[INPUT_NEXT_MENU] = (key(0x09) && !shift) || pad(7);
  held[INPUT_DECIDE] = key(0x0D) || key(0xC3) || pad(0) || pad(3);
  held[INPUT_CANCEL] = key(0x1B) || key(0x08) || key(0x20) || pad(1) || pad(2);
  held[INPUT_CLICK] = button(0);
  held[INPUT_RIGHT_CLICK] = button(1);
  // Opposite inputs held together cancel out, as do decide with cancel and click with right click.
  // If one was already held, Update then treats it as let go and sends its release. The numbers
  // are Input_ID values, so reordering that enum breaks this table.
  static constexpr int kPairs[][2] = {{3, 4},   {1, 2},   {19, 20}, {9, 10}, {11, 12},
                                      {13, 14}, {15, 16}, {17, 18}, {21, 22}};
  for (const auto& pair : kPairs) {
    if (held[pair[0]] && held[pair[1]]) held[pair[0]] = held[pair[1]] = false;
  }
  return held;
}

uint32_t Modifiers(const InputSnapshot& in) {
  const auto key = [&](int vk) { return Down(in.keys[vk]); };
  uint32_t m = 0;
  if (key(0xA0) || key(0xA1)) m |= 1;
  if (key(0xA2) || key(0xA3)) m |= 2;
  if (key(0xA4) || key(0xA5)) m |= 4;
  if (Down(in.mouse.buttons[0])) m |= 8;
  if (Down(in.mouse.buttons[1])) m |= 0x10;
  if (Down(in.mouse.buttons[2])) m |= 0x20;
  return m;
}

// The modifiers and pointer position of the frame being sampled, for the wheel steps.
uint32_t g_frame_modifiers = 0;
int g_frame_x = 0, g_frame_y = 0;

}  // namespace

// Update sets reset_pending on each frame it samples, so the reset takes effect once after the
// widget list empties, not on every idle frame.
void CWidgets::ResetInput() {
  if (!reset_pending) return;
  Lock lock(WidgetsLock());
  reset_pending = 0;
  DIApplication* input = DIApplication::Instance();
  wheel_accumulator = input != nullptr ? input->snapshot().half_wheel_delta_less_one : 0;
  // In state 0 a key that is still down is ignored: a press needs state 1, which Update gives only
  // after seeing the key up.
  key_state.fill(0);
  event_queue.clear();
  force_pointer_event = 1;
  if (pointer_over) {
    pointer_over = 0;
    if (CurrentWidgetCursorType() == 2) ReleaseMouseCursor();
  }
}

void CWidgets::PushWheelStep(Input_ID id) {
  if (key_state[id] == 2) {
    PushEvent({id, g_frame_modifiers | EVENT_PRESS | EVENT_REPEAT, g_frame_x, g_frame_y});
    return;
  }
  PushEvent({id, g_frame_modifiers | EVENT_PRESS, g_frame_x, g_frame_y});
  PushEvent({id, g_frame_modifiers, g_frame_x, g_frame_y});
}

// Offers hover requests from front to back, to enabled widgets of the front group that were drawn
// in the previous frame, until one accepts. Any offer ends the countdown. If widgets were drawn
// but none qualified, one try is used up; if none were drawn, the countdown stands.
void CWidgets::CheckHover(uint32_t front_group) {
  bool searching = true, found = false, handled = false;
  WalkFrontToBack([&](CWidget* w) {
    if (!searching || w->drawn_serial != previous_draw_serial) return;
    found = true;
    if (w->hover_request != 0 && w->enabled && w->group == front_group) {
      handled = true;
      if (w->OnHoverCheck(w->hover_request == 2, w->snap_pointer != 0)) searching = false;
    }
  });
  if (handled) {
    hover_countdown = 0;
  } else if (found) {
    --hover_countdown;
  }
  if (hover_countdown <= 0) ClearHoverRequests();
}

void CWidgets::ClearHoverRequests() {
  for (entry_t& e : entries) e.first->hover_request = 0;
}

// Returns whether the front widget takes long cancels, judged before the state changes. The frame
// that ends a short hold therefore still returns true, and Update can turn that release into the
// cancel. An infinite deadline while state is 1 marks the hold as spent.
bool CWidgets::ApplyLongCancel(CWidget::CLongCancel& l, const std::array<bool, 25>& held,
                               uint32_t modifiers, int x, int y) {
  bool active = false;
  if (!entries.empty() && entries.front().first != nullptr) {
    ApplyPending();
    const CWidget* front = entries.front().first;
    const bool disarmed = l.state > 0 && (std::isinf(l.deadline) || std::isnan(l.deadline));
    if (front->AcceptsLongCancel() && !disarmed) active = true;
  }
  if (held[INPUT_CANCEL] || held[INPUT_RIGHT_CLICK]) {
    const double now = GetElapsedTime();
    // Only the first frame of an armed hold sets the deadline: a hold first seen at 10.0 fires in
    // the first update at or after 10.5.
    if (l.state < 0) l.deadline = now + 0.5;
    l.state = 1;
    if (now >= l.deadline) {
      if (held[INPUT_CANCEL]) {
        PushEvent({INPUT_CANCEL, modifiers | EVENT_PRESS, x, y});
      } else {
        PushEvent({INPUT_RIGHT_CLICK, modifiers | EVENT_PRESS, x, y});
        PushEvent({INPUT_RIGHT_CLICK, modifiers, x, y});
      }
      // The neutral state silences the rest of this hold: no press, repeat or release event until
      // the key has been up.
      key_state[INPUT_CANCEL] = key_state[INPUT_RIGHT_CLICK] = 0;
      // Fired: nothing more until the hold ends.
      l.deadline = std::numeric_limits<double>::infinity();
    }
    return active;
  }
  if (l.state > 0) l.deadline = std::numeric_limits<double>::infinity();
  l.state = -1;
  return active;
}

bool CWidgets::Dispatch(const SInputEvent& event, SInputResult& result,
                        std::shared_ptr<CHasChangeMouseCursor>& owner) {
  bool consumed = false;
  const uint32_t front_group = dispatch_group_;
  WalkFrontToBack([&](CWidget* w) {
    if (consumed) return;
    // Only a widget owned by a shared pointer can be held alive through its own handler.
    std::shared_ptr<CWidget> strong = w->weak_from_this().lock();
    if (!strong) return;
    if (!strong->enabled || strong->group != front_group || strong->drawn_serial != previous_draw_serial) return;
    // Each widget receives the result of the one before it and its answer replaces that result, so
    // flags it does not pass on are lost.
    result = strong->Input(event, result) | RESULT_RECEIVED;
    if (result & RESULT_POINTER_OVER) {
      pointer_over = 1;
      if (!owner) {
        if (auto* has = dynamic_cast<CHasChangeMouseCursor*>(strong.get()); has != nullptr && has->cursor_callback) {
          // Shares ownership with the widget while pointing at its cursor part. The first one
          // found keeps the place for the whole frame.
          owner = std::shared_ptr<CHasChangeMouseCursor>(strong, has);
        }
      }
    }
    if (result & RESULT_CONSUMED) consumed = true;
  });
  return consumed;
}

void CWidgets::Update(double dt) {
  if (GlideRunning()) warp_countdown = 2;
  DIApplication* input = DIApplication::Instance();
  bool sampled = false;
  if (entries.empty()) {
    ResetInput();
  } else if (input != nullptr) {
    sampled = true;
  }
  if (sampled) {
    Lock lock(WidgetsLock());
    const InputSnapshot& in = input->snapshot();
    reset_pending = 1;
    if (hover_countdown > 0) {
      if (entries.empty()) {
        hover_countdown = 0;
      } else {
        ApplyPending();
        CheckHover(entries.front().first->group);
      }
    }
    const uint32_t modifiers = Modifiers(in);
    const platform::win::POINT pointer = MenuMousePosition();
    const int x = pointer.x, y = pointer.y;
    // A new pointer event must establish afresh that the pointer is over a widget, so pointer_over
    // is cleared with it. Without such an event the last answer stands.
    if (x != last_pointer_x || y != last_pointer_y) {
      last_pointer_x = x;
      last_pointer_y = y;
      PushEvent({INPUT_POINTER_MOVE, modifiers, x, y});
      pointer_over = 0;
    } else if (force_pointer_event) {
      PushEvent({INPUT_POINTER_MOVE, modifiers | EVENT_SYNTHETIC, x, y});
      pointer_over = 0;
    }
    force_pointer_event = 0;
    g_frame_modifiers = modifiers;
    g_frame_x = x;
    g_frame_y = y;

    std::array<bool, 25> held = HeldInputs(in);
    bool long_cancel_active = false;
    // Has to run before the two loops below, which depend on its result and on the key states it
    // may reset.
    if (std::shared_ptr<CWidget::CLongCancel> shared = CWidget::LockLongCancel()) {
      long_cancel_active = ApplyLongCancel(*shared, held, modifiers, x, y);
    }
    // Releases are queued ahead of this frame's presses. A neutral key found up moves to state 1
    // silently; only a held one reports a release.
    for (int id = 1; id <= 24; ++id) {
      if (held[id] || key_state[id] == 1) continue;
      if (key_state[id] == 2) {
        uint32_t flags = modifiers;
        // With long cancel active the press was withheld, so a short hold delivers its cancel
        // here, on release.
        if (id == INPUT_CANCEL && long_cancel_active) flags |= EVENT_PRESS;
        PushEvent({static_cast<Input_ID>(id), flags, x, y});
      }
      key_state[id] = 1;
    }
    const double now = GetElapsedTime();
    for (int id = 1; id <= 24; ++id) {
      if (!held[id]) continue;
      if (id == INPUT_CANCEL && long_cancel_active) {
        if (key_state[id] == 1) key_state[id] = 2;
        continue;
      }
      if (key_state[id] == 1) {
        key_state[id] = 2;
        next_repeat[id] = now + in.repeat_delay;
        PushEvent({static_cast<Input_ID>(id), modifiers | EVENT_PRESS, x, y});
        // A cancel given on its press is that press's one cancel: when the menu it closed leaves
        // a list that takes long cancels in front, the same hold must not cancel that list too,
        // neither at the long-press mark nor on its release.
        if (id == INPUT_CANCEL) CWidget::DisarmLongCancel();
      } else if (key_state[id] == 2 && now >= next_repeat[id]) {
        const double deadline = next_repeat[id];
        // Carries over half of the lateness, and sends at most one repeat per update. Due at 10.00
        // with an interval of 0.10 and handled at 10.04, the next repeat is due at 10.12.
        next_repeat[id] = deadline + in.repeat_interval + (now - deadline) * 0.5;
        PushEvent({static_cast<Input_ID>(id), modifiers | EVENT_PRESS | EVENT_REPEAT, x, y});
      }
    }
    const int threshold = in.half_wheel_delta;
    if (WheelEnabled() && threshold > 0) {
      wheel_accumulator += in.mouse.wheel;
      if (wheel_accumulator < -threshold) {
        // Restarting just inside the opposite limit lets one notch fire in either direction. With
        // limits of 60 and 59 and a notch of 120, the next notch down gives -61 and the next up
        // gives 179. The total is replaced, not reduced, so a large movement still yields one
        // step.
        wheel_accumulator = in.half_wheel_delta_less_one;
        PushWheelStep(INPUT_WHEEL_DOWN);
      }
      if (wheel_accumulator > threshold) {
        wheel_accumulator = -in.half_wheel_delta_less_one;
        PushWheelStep(INPUT_WHEEL_UP);
      }
    }
    std::shared_ptr<CHasChangeMouseCursor> owner;
    if (!event_queue.empty()) {
      ApplyPending();
      // Fixed before the first event, so a handler that brings another group to the front does not
      // redirect events still queued in this frame.
      dispatch_group_ = entries.empty() ? 0 : entries.front().first->group;
    }
    while (!event_queue.empty()) {
      // Copied and removed before the dispatch, because a handler may push further events; this
      // same loop handles those too.
      const SInputEvent event = event_queue.front();
      event_queue.pop_front();
      SInputResult result = 0;
      Dispatch(event, result, owner);
    }
    if (pointer_over) {
      SetMouseCursorOwner(owner);
    } else {
      ReleaseMouseCursor();
    }
  }
  AdvanceBalloon(dt);
  if (!CAdvancables::Instance().entries.empty()) CAdvancables::Advance(dt);
  if (warp_countdown > 0 && !GlideRunning()) --warp_countdown;
}

}  // namespace menu2
