#pragma once
// Game controllers (pads SDL knows the layout of) read the way XInput reads them: up to four
// users, each a controller in the order they were attached, with a pad record of buttons,
// triggers 0..255 and thumbsticks -32768..32767 (up and right positive). A controller that is
// detached frees its user; the next one attached takes the lowest free user.
//
// Main thread only; everything answers "not connected" while the pad service is closed.
#include <cstdint>

namespace platform::input {

inline constexpr uint32_t kMaxControllerUsers = 4;

// Button bits.
inline constexpr uint16_t kPadDpadUp = 0x0001;
inline constexpr uint16_t kPadDpadDown = 0x0002;
inline constexpr uint16_t kPadDpadLeft = 0x0004;
inline constexpr uint16_t kPadDpadRight = 0x0008;
inline constexpr uint16_t kPadStart = 0x0010;
inline constexpr uint16_t kPadBack = 0x0020;
inline constexpr uint16_t kPadLeftThumb = 0x0040;
inline constexpr uint16_t kPadRightThumb = 0x0080;
inline constexpr uint16_t kPadLeftShoulder = 0x0100;
inline constexpr uint16_t kPadRightShoulder = 0x0200;
inline constexpr uint16_t kPadA = 0x1000;
inline constexpr uint16_t kPadB = 0x2000;
inline constexpr uint16_t kPadX = 0x4000;
inline constexpr uint16_t kPadY = 0x8000;

struct ControllerPad {
  uint16_t buttons = 0;
  uint8_t left_trigger = 0;
  uint8_t right_trigger = 0;
  int16_t thumb_lx = 0;
  int16_t thumb_ly = 0;
  int16_t thumb_rx = 0;
  int16_t thumb_ry = 0;
};

// kErrorSuccess, kErrorDeviceNotConnected, or kErrorBadArguments for a user beyond the four.
uint32_t GetControllerState(uint32_t user, ControllerPad* pad);
uint32_t GetControllerCapabilities(uint32_t user);

// Closes every controller (the pad service does this when it closes).
void CloseAllControllers();

}  // namespace platform::input
