#pragma once
// The pieces of the effect test's controls that read the input and the view: whether the mouse
// and every control are idle, the key and stick direction, and the world directions of a key
// direction and of the cursor seen from a point.
#include <cstdint>

#include "device/input/input_snapshot.h"
#include "platform/gfx/math/d3dx_math.h"

namespace brannit {

// The keys that must be up for the controls to count as idle.
inline constexpr uint8_t kEffTestIdleKeys[23] = {0x26, 0x28, 0x25, 0x27, 0x0D, 0x1B, 0x08, 0x20,
                                                 0x09, 0x22, 0x21, 0x24, 0x23, 0x61, 0x62, 0x63,
                                                 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC3};

inline bool KeyHeld(const InputSnapshot& input, uint32_t key) { return (input.keys[key & 0xFF] & kInputDown) != 0; }
inline bool KeyPressed(const InputSnapshot& input, uint32_t key) {
  return KeyHeld(input, key) && (input.previous_keys[key & 0xFF] & kInputDown) == 0;
}
inline bool MouseHeld(const InputSnapshot& input, int button) { return (input.mouse.buttons[button] & kInputDown) != 0; }
inline bool MousePressed(const InputSnapshot& input, int button) {
  return MouseHeld(input, button) && (input.previous_mouse.buttons[button] & kInputDown) == 0;
}
inline bool MouseReleased(const InputSnapshot& input, int button) {
  return !MouseHeld(input, button) && (input.previous_mouse.buttons[button] & kInputDown) != 0;
}
inline bool PadHeld(const InputSnapshot& input, int button) {
  return (input.pad.joystick.buttons[button] & kInputDown) != 0;
}
inline bool PadPressed(const InputSnapshot& input, int button) {
  return PadHeld(input, button) && (input.previous_pad.joystick.buttons[button] & kInputDown) == 0;
}

// No mouse, or no wheel movement and none of the eight buttons held.
bool IsMouseIdle(const InputSnapshot& input, bool has_mouse);
// The mouse idle, no idle key held (with a keyboard), the stick centred and no pad button held
// (with a pad).
bool AreControlsIdle(const InputSnapshot& input, bool has_mouse, bool has_keyboard, bool has_pad);
bool MouseMovedBothAxes(const InputSnapshot& input);
// The stick outside its dead zone plus 1000 per arrow and numeric-pad key, `a` to the right and
// `b` downwards; false when both come to 0.
bool GetKeyDirection(const InputSnapshot& input, int* a, int* b);
// The horizontal world direction of a key direction as the camera sees it; false for (0, 0).
bool KeyToWorldDirection(int a, int b, D3DXVECTOR3* direction);
// The horizontal world direction from `p` towards the cursor on the screen.
D3DXVECTOR3 DirectionToCursor(const D3DXVECTOR3& p);

}  // namespace brannit
