#pragma once
// The small questions the game asks the input snapshot about keys, mouse buttons and pad
// buttons; the key/pad binding record of the key configuration; and the skip test of the
// scenario and battle screens. Every answer reads the current and previous tables of the last
// poll, and is false while the input singleton does not exist.
#include <cstdint>

// A key configuration entry: the virtual key (0 none) and the pad button counted from 1 (0 or
// negative: none).
struct KeyPadBinding {
  uint8_t key = 0;
  int8_t pad_button = 0;
};
static_assert(sizeof(KeyPadBinding) == 2);

// Binding types.
inline constexpr int kBindingKeyboard = 1;
inline constexpr int kBindingPad = 2;

// The other key of the left/right pairs Windows, Shift, Ctrl and Alt; 0 for any other key.
uint32_t TwinKey(uint32_t key);

namespace velkor::inputter {
// Down now and not on the previous poll.
bool key_pushed(uint32_t key);
}  // namespace velkor::inputter

// Down on the previous poll and not now.
bool KeyReleased(uint32_t key);
bool MouseButtonReleased(uint32_t button);
// Pad button (from 0) down now; down now and not on the previous poll; the other way round.
bool PadButtonDown(uint32_t button);
bool PadButtonPushed(uint32_t button);
bool PadButtonReleased(uint32_t button);

// Type 1: the key in the low byte of `value`, or its twin, is down. Type 2: the pad button
// counted from 1 in the low byte (signed) is down.
bool BindingHeld(int type, uint32_t value);
bool BindingKeyHeld(const KeyPadBinding& binding);
bool BindingKeyPushed(const KeyPadBinding& binding);
bool BindingPadPushed(const KeyPadBinding& binding);
bool BindingPushed(const KeyPadBinding& binding, int type);

// The skip key: the active skip binding's key (or twin) or its pad button with no controller
// trigger held; without a binding either Ctrl, or pad button 1 with no trigger held.
bool IsSkipKeyDown();
