/*
 * Turns each frame's mouse, wheel, keyboard and pad state into scrolling, opening, closing and
 * voice replay. UpdateBacklogInput is the entry point: a thumb drag takes the frame first;
 * otherwise ChooseGesture reduces the devices to one code, a repeat gate decides whether it fires
 * now, and RunGesture passes it to the scroll and close functions. Selection and replay come last,
 * on whatever view exists by then. The wheel accumulator and the gate are function statics that
 * outlive a view, while the held press and the last pointer position live in the view.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "script/backlog/backlog_controls.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_window.h"
#include "lua/key_repeat_gate.h"
#include "script/message/message_layers.h"
#include "script/scenario_state.h"
#include "script/voice/voice_player.h"

namespace {

constexpr int kCodeCancel = 27;
constexpr int kCodePageUp = 33;
constexpr int kCodePageDown = 34;
constexpr int kCodeEnd = 35;
constexpr int kCodeHome = 36;
constexpr int kCodeUp = 38;
constexpr int kCodeDown = 40;
// How far left or right of the bar the pointer may wander while dragging the thumb.
constexpr int kDragReach = 426;
constexpr int kScrollBarColumn = 166;

// May be null; the key, mouse and pad helpers below read a null snapshot as nothing pressed, so
// callers pass it on unchecked.
const InputSnapshot* Input() {
  DIApplication* input = DIApplication::Instance();
  return input ? &input->snapshot() : nullptr;
}

bool KeyDown(const InputSnapshot* in, int key) { return in && (in->keys[static_cast<size_t>(key)] & kInputDown); }
bool KeyNew(const InputSnapshot* in, int key) {
  return KeyDown(in, key) && !(in->previous_keys[static_cast<size_t>(key)] & kInputDown);
}
bool LeftDown(const InputSnapshot* in) { return in && (in->mouse.buttons[0] & kInputDown); }
bool LeftNew(const InputSnapshot* in) { return LeftDown(in) && !(in->previous_mouse.buttons[0] & kInputDown); }
bool PadDown(const InputSnapshot* in, int button) {
  return in && (in->pad.joystick.buttons[static_cast<size_t>(button)] & kInputDown);
}
bool PadNew(const InputSnapshot* in, int button) {
  return PadDown(in, button) && !(in->previous_pad.joystick.buttons[static_cast<size_t>(button)] & kInputDown);
}

// Wheel movement collected until it passes the threshold; one code per threshold.
int WheelGesture(const InputSnapshot* in) {
  // Kept between calls, so small wheel movements add up over several frames.
  static int accumulator = 0;
  if (!in || in->half_wheel_delta <= 0) return 0;
  accumulator += in->mouse.wheel;
  if (std::abs(accumulator) <= in->half_wheel_delta) return 0;
  const bool up = accumulator > 0;
  // Starting from the far side makes the next code need nearly two thresholds. With a threshold of
  // 60 and 59 as the less-one value, a movement of 120 fires and leaves -59; another 120 gives 61
  // and fires once more.
  accumulator = up ? -in->half_wheel_delta_less_one : in->half_wheel_delta_less_one;
  return up ? kCodeUp : kCodeDown;
}

KeyRepeatGate& Gate() {
  static KeyRepeatGate gate;
  return gate;
}

// Open, and no toplevel menu takes the input.
bool Interactive() { return IsBacklogOpen() && !BacklogHost().toplevel_menu_open(); }

// Only decides whether a closed backlog listens to gestures; ScrollBacklogUp makes its own,
// different test before it opens the view.
bool MayOpenFromGesture() {
  const backlog_host_links_t& host = BacklogHost();
  return host.page_waiting() && !GetMessageWindow().log.empty() && !host.choice_listed();
}

struct Gesture {
  int code = 0;
  bool fine = false;   // wheel or arrow button: the view moves by one
  bool mouse = false;  // a held press on a control
};

Gesture ChooseGesture(CBacklogView* view, const InputSnapshot* in, platform::win::POINT pointer, bool open) {
  const backlog_host_links_t& host = BacklogHost();
  Gesture g;
  // Each call overwrites the one before, so the order of the tests below is their priority: the
  // wheel beats a held control, the keys beat the wheel, and the pad's cancel beats them all.
  auto set = [&g](int code, bool fine, bool mouse) { g = {code, fine, mouse}; };
  if (view && LeftDown(in)) {
    const int code = BacklogControlGesture(*view, pointer);
    // The control under a new press is remembered, and the press acts only while the pointer is
    // over that same control. Sliding onto another control does nothing; sliding back resumes.
    if (LeftNew(in)) view->mouse_gesture = code;
    if (code != 0 && code == view->mouse_gesture) set(code, code == kCodeUp || code == kCodeDown, true);
  } else if (view) {
    view->mouse_gesture = 0;
  }
  if (const int wheel = WheelGesture(in)) set(wheel, true, false);
  if (KeyDown(in, 0x26) || KeyDown(in, 0x68)) set(kCodeUp, false, false);
  if (KeyDown(in, 0x28) || KeyDown(in, 0x62)) set(kCodeDown, false, false);
  if (KeyDown(in, 0x21)) set(kCodePageUp, false, false);
  if (KeyDown(in, 0x22)) set(kCodePageDown, false, false);
  if (KeyDown(in, 0x24)) set(kCodeHome, false, false);
  if (KeyDown(in, 0x23)) set(kCodeEnd, false, false);
  const bool may_cancel = open && !host.toplevel_menu_open();
  if (may_cancel && (KeyNew(in, 0x1B) || KeyNew(in, 0x08) || host.cancel_pushed())) set(kCodeCancel, false, false);
  if (in) {
    // The stick counts from nine tenths of the larger axis limit: limits of -1000 and 1000 give
    // 900. The minimum of 1 keeps a centred stick from counting when both limits are 0.
    const int reach = std::max(1, static_cast<int>(std::max(std::abs(in->axis_min), std::abs(in->axis_max)) * 0.9));
    if (in->pad.stick_y <= -reach) set(kCodeUp, false, false);
    if (in->pad.stick_y >= reach) set(kCodeDown, false, false);
  }
  if (PadDown(in, 4) || PadDown(in, 6)) set(kCodePageUp, false, false);
  if (PadDown(in, 5) || PadDown(in, 7)) set(kCodePageDown, false, false);
  if (may_cancel && PadNew(in, 1)) set(kCodeCancel, false, false);
  if (g_ScenarioModes.frozen) g = {};
  return g;
}

// True when the view or the selection moved. Opening and closing both give false; the caller
// detects them by comparing the open state before and after.
bool RunGesture(const Gesture& g) {
  switch (g.code) {
    case kCodeCancel: CloseBacklog(); return false;
    case kCodePageUp: return ScrollBacklogUp(2);
    case kCodePageDown: return ScrollBacklogDown(2);
    case kCodeEnd: return ScrollBacklogDown(3);
    case kCodeHome: return ScrollBacklogUp(3);
    case kCodeUp: return ScrollBacklogUp(g.fine ? 1 : 0);
    case kCodeDown: return ScrollBacklogDown(g.fine ? 1 : 0);
    default: return false;
  }
}

// Returns true when the drag owns the input this frame.
bool UpdateThumbDrag(CBacklogView& view, const InputSnapshot* in, platform::win::POINT pointer) {
  CBacklogScrollBar& bar = view.scroll_bar;
  const backlog_host_links_t& host = BacklogHost();
  if (bar.dragging()) {
    if (!LeftDown(in)) {
      bar.drag_start = INT_MAX;
      bar.drag_delta = 0;
      return false;
    }
    // Outside the reach the offset falls to 0, so the view returns to where the drag began, while
    // the drag itself goes on until the button is released.
    const bool near = pointer.x > bar.thumb_rect.left - kDragReach && pointer.x < bar.thumb_rect.right + kDragReach;
    bar.drag_delta = near ? pointer.y - bar.grab_y : 0;
    if (bar.range >= 1 && bar.track_length > 0) {
      // Maps the thumb's centre on the track to a log index, rounded by the added 0.5. On a track
      // of 200 with range 10, a start 100 below the track top and a drag of 33 give 6.65, so 7.
      // ScrollBacklogTo clamps results beyond either end.
      const int position = static_cast<int>(
          static_cast<double>((bar.drag_delta + bar.drag_start - bar.track_top) * bar.range) / bar.track_length + 0.5);
      if (position != bar.pos) ScrollBacklogTo(position);
    }
    host.set_cursor_type(2);
    return true;
  }
  if (!IsOverBacklogThumb(view, pointer)) return false;
  host.set_cursor_type(2);
  if (!LeftNew(in)) return false;
  // The thumb's centre and the pointer's height are stored separately, so the thumb does not jump
  // to the pointer when it is grabbed off centre.
  bar.drag_start = bar.ThumbPosition();
  bar.grab_y = pointer.y;
  bar.drag_delta = 0;
  return true;
}

int SlotUnderPointer(const CBacklogView& view, platform::win::POINT p) {
  const ScenarioMessageArea& area = g_MessageArea;
  const int h = GetBacklogMetrics().slot_height;
  if (h <= 0 || p.x < area.left || p.x >= area.right - kScrollBarColumn || p.y < area.top || p.y >= area.bottom) {
    return -1;
  }
  const int slot = (p.y - area.top) / h;
  // A height not divisible by four leaves spare pixels at the bottom: with 402 and slots of 100,
  // offset 401 gives slot 4, which has no entry and becomes -1.
  return view.SlotEntry(slot) ? slot : -1;
}

void ReplaySelected(const CBacklogView& view) {
  const CMessageEntry* entry = view.SlotEntry(view.selected);
  if (!entry) return;
  bool started = false;
  // Set once before the loop rather than for each voice, since an entry can hold several voices.
  // The tagging flag covers just these PlayVoice calls and must be cleared afterwards.
  g_StopVoicesBeforeNext = true;
  g_VoiceReplayTagging = true;
  for (const std::string& voice : entry->voices) {
    if (!voice.empty() && PlayVoice(voice.c_str())) started = true;
  }
  g_VoiceReplayTagging = false;
  if (started) BacklogHost().set_voice_replayed();
}

void UpdatePointerSelection(CBacklogView& view, const InputSnapshot* in, platform::win::POINT pointer, bool* consumed) {
  const backlog_host_links_t& host = BacklogHost();
  const int slot = SlotUnderPointer(view, pointer);
  // INT_MAX means no position is stored yet, so a pointer resting over a slot when the view opens
  // does not take the selection. Later, too, a resting pointer leaves a selection made by keys
  // alone.
  const bool first_frame = view.mouse_x == INT_MAX;
  const bool moved = !first_frame && (pointer.x != view.mouse_x || pointer.y != view.mouse_y);
  view.mouse_x = pointer.x;
  view.mouse_y = pointer.y;
  const bool click = slot >= 0 && LeftNew(in);
  if ((moved || click) && slot >= 0 && slot != view.selected) {
    view.SelectSlot(slot);
    host.play_effect("se004");
  }
  // A click has already selected its slot above, so it replays the entry clicked; the keys and
  // buttons replay the current selection. The input counts as consumed even if no voice starts.
  if (click || KeyNew(in, 0x0D) || host.decide_pushed() || PadNew(in, 0) || PadNew(in, 3)) {
    ReplaySelected(view);
    *consumed = true;
  }
  if (slot >= 0 && CanReplayVoice(slot)) host.set_cursor_type(2);
}

}  // namespace

void UpdateBacklogInput(platform::win::POINT pointer, double* frame_time, bool* consumed) {
  const backlog_host_links_t& host = BacklogHost();
  const double dt = frame_time ? *frame_time : 0.0;
  bool ignored = false;
  bool* used = consumed ? consumed : &ignored;
  CBacklogView* view = BacklogView();
  if (view) view->fade = std::max(0.0, view->fade - dt);
  const InputSnapshot* in = Input();
  const bool open = IsBacklogOpen();
  const bool listens = !*used && !host.toplevel_menu_open() && (open || MayOpenFromGesture());
  if (!listens) {
    // A fresh gate forgets the held code and its timing, so nothing carries over from the time
    // when input was not listened to.
    Gate() = KeyRepeatGate();
    if (view) view->mouse_gesture = 0;
  } else {
    bool dragging = false;
    if (view && open && view->scroll_bar.visible) {
      dragging = UpdateThumbDrag(*view, in, pointer);
      if (dragging) Gate() = KeyRepeatGate();
    }
    if (!dragging) {
      KeyRepeatGate& gate = Gate();
      const Gesture g = ChooseGesture(open ? view : nullptr, in, pointer, open);
      // The gate is updated even with code 0, so it also sees releases.
      if (gate.Update(dt, static_cast<uint16_t>(g.code)) != 0) {
        const bool moved = RunGesture(g);
        if (open && !IsBacklogOpen()) {
          host.play_effect("se002");
          host.start_consume_guard(0.5);
          *used = true;
        } else if ((!open && IsBacklogOpen()) || (g.mouse && LeftNew(in) && !moved)) {
          host.play_effect("se001");
        }
      }
    }
  }
  // The gesture may have opened a backlog, which replaces the view object, so the pointer fetched
  // at the start can be stale.
  view = BacklogView();
  if (view && Interactive() && !*used) UpdatePointerSelection(*view, in, pointer, used);
  // Done last, because the fade and the repeat gate need the real time, copied at the start. A
  // time of zero stays zero.
  if (view && Interactive() && frame_time && *frame_time > 0.0) {
    *frame_time = std::numeric_limits<double>::denorm_min();
  }
}
