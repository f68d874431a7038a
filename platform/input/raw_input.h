#pragma once
// Raw keyboard and mouse input: once a device kind is registered, every key, button, movement
// and wheel event SDL takes in becomes a packet handed to the registered handler, at the moment
// SDL queues the event (an SDL event watch) and whether or not anyone reads the queue. Synthetic
// events pushed with SDL_PushEvent arrive the same way.
//
// The handler runs on the thread that queued the event (the thread that pumps SDL's events, or
// the one that pushed it); it is never called for other kinds of event.
#include <cstdint>

namespace platform::input {

enum class RawDevice : uint32_t { Mouse = 0, Keyboard = 1 };

// Keyboard packet flags.
inline constexpr uint16_t kRawKeyBreak = 0x01;  // the key was released
inline constexpr uint16_t kRawKeyE0 = 0x02;
inline constexpr uint16_t kRawKeyE1 = 0x04;

struct RawKeyboard {
  uint16_t make_code = 0;    // scan code
  uint16_t flags = 0;
  uint16_t virtual_key = 0;  // generic: Shift, Ctrl, Alt and Enter for either key
};

// Mouse packet button flags: a down and an up bit for each button, then the wheel.
inline constexpr uint16_t kRawMouseLeftDown = 0x0001;
inline constexpr uint16_t kRawMouseLeftUp = 0x0002;
inline constexpr uint16_t kRawMouseRightDown = 0x0004;
inline constexpr uint16_t kRawMouseRightUp = 0x0008;
inline constexpr uint16_t kRawMouseMiddleDown = 0x0010;
inline constexpr uint16_t kRawMouseMiddleUp = 0x0020;
inline constexpr uint16_t kRawMouseButton4Down = 0x0040;
inline constexpr uint16_t kRawMouseButton4Up = 0x0080;
inline constexpr uint16_t kRawMouseButton5Down = 0x0100;
inline constexpr uint16_t kRawMouseButton5Up = 0x0200;
inline constexpr uint16_t kRawMouseWheel = 0x0400;

// One wheel notch, as Windows counts it.
inline constexpr int32_t kWheelDelta = 120;

struct RawMouse {
  uint16_t button_flags = 0;  // physical buttons: no swapping is applied
  int32_t wheel = 0;          // with kRawMouseWheel: positive away from the user
  int32_t last_x = 0;         // relative movement
  int32_t last_y = 0;
};

struct RawInput {
  RawDevice type = RawDevice::Mouse;
  RawMouse mouse;        // type Mouse
  RawKeyboard keyboard;  // type Keyboard
};

using RawInputHandler = void (*)(const RawInput& input);

// Windows error number of a failed registration: SDL's events are not running.
inline constexpr uint32_t kErrorNotReady = 21;

// Registers the handler of one device kind, replacing an earlier one. 0 on success, else a
// Windows error number (nothing is registered then).
uint32_t RegisterRawInputDevice(RawDevice device, RawInputHandler handler);
// Stops the packets of one device kind.
void RemoveRawInputDevice(RawDevice device);

// Tests: registrations fail (kErrorNotReady) while set, as on a system without raw input.
void SetRawInputRefused(bool refused);

}  // namespace platform::input
