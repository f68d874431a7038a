// The input singleton's poll: what the handlers collected becomes the current tables, the old
// current tables become the previous ones, the pad is read and every timer advances.
#include <cstdlib>
#include <utility>

#include "device/input/input_application.h"
#include "device/input/input_pad_conversion.h"
#include "device/input/input_repeat_timer.h"
#include "platform/input/game_controllers.h"
#include "platform/input/pad_results.h"
#include "platform/win/key_state.h"
#include "platform/win/virtual_keys.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

using platform::sync::LockGuard;

int32_t NextSerial(int32_t serial) {
  // The sum is unsigned because signed overflow is undefined; -1 would step to 0 and is moved on
  // to 1.
  const auto next = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
  return next == 0 ? 1 : next;
}

bool HeldDown(uint8_t byte) { return (byte & kInputDown) != 0; }

// Failures that are expected in normal use; the poll reports them as S_FALSE and does not log
// them.
bool QuietPadFailure(HRESULT hr) {
  return hr == platform::input::kPadErrorOtherApplicationHasPriority ||
         hr == platform::input::kPadErrorUnplugged;
}

uint8_t AsyncByte(int virtual_key) {
  // The top bit of the result, its sign, says the key is down now.
  return platform::win::GetAsyncKeyState(virtual_key) < 0 ? kInputDown : 0;
}

}  // namespace

HRESULT DIApplication::Poll() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  return self ? self->poll() : E_FAIL;
}

// Moves the current tables to the previous ones before refilling them, since the timers compare
// the two to find new presses. The caller must hold the lock.
HRESULT DIApplication::poll() {
  InputSnapshot& s = snapshot_;
  s.poll_serial = NextSerial(s.poll_serial);
  // Without the focus nothing is read, but the timers still run so that they see the releases. The
  // serial has already advanced.
  if (ActiveWindow() != window_) {
    release_input();
    update_timers();
    return S_OK;
  }

  s.previous_keys = s.keys;
  s.keys = {};
  if (keyboard_) {
    // The latch adds keys that were pressed and let go since the last poll. Only the latch is
    // cleared afterwards; the key bytes stay until a release arrives.
    for (size_t key = 0; key < s.keys.size(); ++key) s.keys[key] = keyboard_->keys[key] | keyboard_->pressed[key];
    keyboard_->pressed = {};
  }
  s.previous_mouse = s.mouse;
  s.mouse = InputMouseState{};
  if (mouse_) {
    // Taking the sums sets them back to 0, so each poll reports only the movement since the one
    // before.
    s.mouse.x = std::exchange(mouse_->sum_x, 0);
    s.mouse.y = std::exchange(mouse_->sum_y, 0);
    s.mouse.wheel = std::exchange(mouse_->wheel, 0);
    for (size_t button = 0; button < s.mouse.buttons.size(); ++button) {
      s.mouse.buttons[button] = mouse_->buttons[button] | mouse_->pressed[button];
    }
    mouse_->pressed = {};
  }
  // The record counts physical buttons; the snapshot's button 0 is the primary one.
  if (s.swap_buttons) std::swap(s.mouse.buttons[0], s.mouse.buttons[1]);

  HRESULT result = S_OK;
  bool read = false;
  if (pad_device_) {
    result = poll_pad_device(&read);
    // A failure that is not quiet ends the poll here, before the timers advance.
    if (FAILED(result) && !QuietPadFailure(result)) {
      LogPrintf("%s: %s", "DIApplication::Poll", GetErrorText(static_cast<uint32_t>(result)));
      return result;
    }
    if (FAILED(result)) result = S_FALSE;
  }
  if (xinput_) result = poll_xinput(&read);
  // Without a fresh reading the pad state has been reset, and there is nothing to derive.
  if (read) DerivePadStick(&s.pad, s.caps.povs > 0, s.axis_min, s.axis_max);
  update_timers();
  if (FAILED(result)) {
    LogPrintf("%s: %s", "DIApplication::Poll", GetErrorText(static_cast<uint32_t>(result)));
  }
  return result;
}

HRESULT DIApplication::poll_pad_device(bool* read) {
  InputSnapshot& s = snapshot_;
  s.previous_pad = s.pad;
  HRESULT hr = pad_device_->Poll();
  // A device lost since the last poll is acquired again and read within the same call.
  if (FAILED(hr)) hr = pad_device_->Acquire();
  if (SUCCEEDED(hr)) hr = pad_device_->GetDeviceState(&s.pad.joystick);
  if (FAILED(hr)) {
    // A pad that cannot be read shows everything released instead of its last state, so a held
    // button does not stick.
    s.pad.reset();
    return hr;
  }
  *read = true;
  return S_OK;
}

HRESULT DIApplication::poll_xinput(bool* read) {
  InputSnapshot& s = snapshot_;
  XInputRecord& record = *xinput_;
  // The record keeps its own pair of readings, apart from the pad state, for the timers of its
  // flag bits.
  record.previous = record.current;
  platform::input::ControllerPad pad;
  const uint32_t code = platform::input::GetControllerState(
      static_cast<uint32_t>(record.user_index), &pad);
  HRESULT result = S_OK;
  if (code == platform::input::kErrorSuccess) {
    record.current = ReadController(pad);
  } else {
    record.current = XInputRecord::Reading{};
    // A disconnected controller is not an error: the poll gives S_FALSE and logs nothing. Other
    // codes become a failing HRESULT.
    result = code == platform::input::kErrorDeviceNotConnected ? S_FALSE : HResultFromWin32(code);
  }
  s.previous_pad = s.pad;
  s.pad.reset();
  if (code == platform::input::kErrorSuccess) {
    FillPadStateFromController(pad, s.axis_min, s.axis_max, &s.pad);
    *read = true;
  }
  return result;
}

// Loss of focus: everything reads as released, so a key held across it is pressed anew after.
void DIApplication::release_input() {
  // The old tables become the previous ones here too, so the first poll without focus shows the
  // releases and later ones show no change.
  InputSnapshot& s = snapshot_;
  s.previous_keys = s.keys;
  s.keys = {};
  // The latches go as well, or a tap just before the focus was lost would show up after it
  // returns.
  if (keyboard_) keyboard_->keys = keyboard_->pressed = {};
  s.previous_mouse = s.mouse;
  s.mouse = InputMouseState{};
  if (mouse_) {
    const bool raw = mouse_->raw;
    *mouse_ = MouseRecord{};
    // The raw flag is a setting, not input: it decides which source the handlers accept, so it has
    // to survive the reset.
    mouse_->raw = raw;
  }
  if (xinput_) {
    xinput_->previous = xinput_->current;
    xinput_->current = XInputRecord::Reading{};
  }
  s.previous_pad = s.pad;
  s.pad.reset();
}

// Runs after the tables have been renewed. A press is new when the item is down now and was not
// down in the previous table.
void DIApplication::update_timers() {
  InputSnapshot& s = snapshot_;
  auto advance = [&s](double& timer, bool down, bool was_down) {
    AdvanceRepeatTimer(&timer, down, down && !was_down, s.clock, s.repeat_delay, s.repeat_interval);
  };
  for (size_t i = 0; i < s.keys.size(); ++i)
    advance(s.key_timers[i], HeldDown(s.keys[i]), HeldDown(s.previous_keys[i]));
  for (size_t i = 0; i < s.mouse.buttons.size(); ++i)
    advance(s.mouse_timers[i], HeldDown(s.mouse.buttons[i]), HeldDown(s.previous_mouse.buttons[i]));
  for (size_t i = 0; i < s.pad.joystick.buttons.size(); ++i)
    advance(s.pad_timers[i], HeldDown(s.pad.joystick.buttons[i]), HeldDown(s.previous_pad.joystick.buttons[i]));
  if (xinput_) {
    for (size_t bit = 0; bit < xinput_->timers.size(); ++bit) {
      const uint32_t mask = 1u << bit;
      advance(xinput_->timers[bit], (xinput_->current.flags & mask) != 0,
              (xinput_->previous.flags & mask) != 0);
    }
  }
  // A direction is new while the previous stick stood inside the threshold on its axis.
  const int64_t t = s.direction_threshold;
  // 64-bit values keep -t and the absolute value of INT32_MIN in range.
  const int64_t x = s.pad.stick_x;
  const int64_t y = s.pad.stick_y;
  const bool x_was_inside = std::llabs(s.previous_pad.stick_x) < t;
  const bool y_was_inside = std::llabs(s.previous_pad.stick_y) < t;
  auto advance_direction = [&s](double& timer, bool holds, bool was_inside) {
    AdvanceRepeatTimer(&timer, holds, holds && was_inside, s.clock, s.repeat_delay,
                       s.repeat_interval);
  };
  // The threshold itself counts as held, while "inside" is strictly less. With a threshold of 500,
  // going from 400 to 500 starts a new Right, and staying at 500 goes on holding it.
  advance_direction(s.stick_timers[kStickLeft], x <= -t, x_was_inside);
  advance_direction(s.stick_timers[kStickRight], x >= t, x_was_inside);
  advance_direction(s.stick_timers[kStickUp], y <= -t, y_was_inside);
  advance_direction(s.stick_timers[kStickDown], y >= t, y_was_inside);
}

// Sets the collected keys and buttons from the system's present state, or to released when clear
// is set, and then polls so that the snapshot shows it.
HRESULT DIApplication::SyncKeyState(bool clear) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return E_FAIL;
  auto set = [self](uint8_t& byte, uint8_t value) {
    // Going through this helper raises the input-arrived flag only for bytes that really change.
    if (byte == value) return;
    byte = value;
    self->input_arrived_ = 1;
  };
  if (self->mouse_) {
    MouseRecord& mouse = *self->mouse_;
    // Movement and wheel turns collected so far are dropped in both modes.
    mouse.sum_x = mouse.sum_y = mouse.wheel = 0;
    // The order is that of the record's buttons. GetAsyncKeyState reports physical mouse buttons,
    // as the record does, so a swap is left to the poll.
    static constexpr int kButtonKeys[5] = {
        static_cast<int>(platform::win::VK_LBUTTON), static_cast<int>(platform::win::VK_RBUTTON),
        static_cast<int>(platform::win::VK_MBUTTON), static_cast<int>(platform::win::VK_XBUTTON1),
        static_cast<int>(platform::win::VK_XBUTTON2)};
    // Without clear the latches stay, so a click since the last poll still counts.
    if (clear) mouse.pressed = {};
    for (size_t button = 0; button < mouse.buttons.size(); ++button) {
      const bool from_keys = !clear && button < 5;
      set(mouse.buttons[button], from_keys ? AsyncByte(kButtonKeys[button]) : 0);
    }
  }
  if (self->keyboard_) {
    if (clear) self->keyboard_->pressed = {};
    std::array<uint8_t, 256>& keys = self->keyboard_->keys;
    for (size_t key = 0; key < keys.size(); ++key) {
      set(keys[key], clear || key == 0 ? 0 : AsyncByte(static_cast<int>(key)));
    }
  }
  // The lock is already held, so the inner poll is called directly. If the window is not active,
  // it releases everything just set.
  return self->poll();
}
