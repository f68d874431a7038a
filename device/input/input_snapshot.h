#pragma once
// What one poll of the input singleton leaves for the game to read: the current and previous
// tables of keys, mouse and pad, and the per-button timers that carry key repeat.
//
// Timer encoding: 0 means not held. On the poll where a button goes down its timer becomes
// -(clock + repeat delay); while it stays down the timer is positive, the clock time of its next
// repeat, and on the poll where that time has come it becomes -(clock + repeat interval). A
// negative timer therefore means the button fired on this poll (press or repeat).
#include <array>
#include <cstdint>

#include "platform/input/game_controllers.h"
#include "platform/input/joystick_device.h"

// Bit 7 of a key or button byte is set while it is down.
inline constexpr uint8_t kInputDown = 0x80;

struct InputMouseState {
  int32_t x = 0;  // movement since the previous poll
  int32_t y = 0;
  int32_t wheel = 0;
  std::array<uint8_t, 8> buttons{};  // 0 primary, 1 secondary, 2 middle, 3 and 4 extra
};

// The pad's joystick record followed by what the poll derives from it: the POV as a stick
// position and the stick that combines the axes with the POV.
struct InputPadState {
  platform::input::JoystickState joystick;
  int32_t pov_x = 0;
  int32_t pov_y = 0;
  int32_t stick_x = 0;
  int32_t stick_y = 0;

  InputPadState() { reset(); }
  // Zeros with every POV centred.
  void reset() {
    joystick = platform::input::JoystickState{};
    joystick.pov.fill(platform::input::kPovCentred);
    pov_x = pov_y = stick_x = stick_y = 0;
  }
};

// The XInput flags: the pad buttons in bits 0-15, then the triggers held beyond 30.
inline constexpr uint32_t kXInputLeftTriggerFlag = 1u << 16;
inline constexpr uint32_t kXInputRightTriggerFlag = 1u << 17;
inline constexpr int kXInputTriggerThreshold = 30;

struct XInputRecord {
  struct Reading {
    platform::input::ControllerPad gamepad;
    uint32_t flags = 0;
    int32_t stick_x = 0;  // left thumbstick combined with the D-pad, -32768..32767
    int32_t stick_y = 0;
  };
  int32_t user_index = 0;
  Reading current;
  Reading previous;
  std::array<double, 32> timers{};  // one per flag bit
};

// Stick direction timers.
enum InputStickDirection { kStickLeft = 0, kStickRight = 1, kStickUp = 2, kStickDown = 3 };

struct InputSnapshot {
  int32_t poll_serial = 1;  // advanced by every poll, never 0
  std::array<uint8_t, 256> keys{};  // by virtual key
  std::array<uint8_t, 256> previous_keys{};
  double repeat_delay = 0.0;     // seconds
  double repeat_interval = 0.0;  // seconds
  double clock = 0.0;            // the input clock: the sum of the frame times
  InputMouseState mouse;
  InputMouseState previous_mouse;
  int32_t swap_buttons = 0;
  int32_t wheel_delta = 0;  // 120 with a wheel, else 0
  int32_t half_wheel_delta = 0;
  int32_t half_wheel_delta_less_one = 0;
  InputPadState pad;
  InputPadState previous_pad;
  platform::input::JoystickCaps caps;
  int32_t button_count = 0;
  int32_t axis_min = 0;  // -1000 and 1000 once a range is set
  int32_t axis_max = 0;
  int32_t direction_threshold = 500;
  std::array<double, 256> key_timers{};
  std::array<double, 8> mouse_timers{};
  std::array<double, 128> pad_timers{};
  std::array<double, 4> stick_timers{};  // by InputStickDirection
};
