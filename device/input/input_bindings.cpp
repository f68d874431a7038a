/*
 * Answers whether keys and buttons are down, pushed or released by testing the kInputDown bit in
 * the snapshot's current and previous tables. The public questions pass a small predicate to Ask,
 * which supplies the lock and the snapshot. The binding functions build on the same predicates,
 * adding the left/right twin of a key and the count from 1 of pad buttons.
 */
#include "device/input/input_bindings.h"

#include "device/input/input_application.h"
#include "device/input/input_binding_stack.h"

namespace {

using platform::sync::LockGuard;

template <class Question>
bool Ask(Question question) {
  // Taken before Instance is read and held until the question is answered, so the snapshot cannot
  // be replaced in between.
  LockGuard guard(DIApplication::Lock());
  const DIApplication* input = DIApplication::Instance();
  return input ? question(input->snapshot()) : false;
}

bool Down(uint8_t byte) { return (byte & kInputDown) != 0; }

// The range test comes first, so a code beyond the 256-entry table reads as up.
bool KeyDown(const InputSnapshot& s, uint32_t key) { return key <= 255 && Down(s.keys[key]); }

bool KeyPushed(const InputSnapshot& s, uint32_t key) {
  return key <= 255 && Down(s.keys[key]) && !Down(s.previous_keys[key]);
}

bool KeyOrTwinDown(const InputSnapshot& s, uint32_t key) {
  // Key 0 means no key is bound, so table entry 0 must not be consulted.
  if (key == 0) return false;
  const uint32_t twin = TwinKey(key);
  return KeyDown(s, key) || (twin != 0 && KeyDown(s, twin));
}

bool PadDown(const InputSnapshot& s, int button_from_one) {
  // Button 1 is table index 0. The callers pass a constant or an int8_t, so the index is at most
  // 126 and stays inside the 128 buttons.
  return button_from_one > 0 && Down(s.pad.joystick.buttons[static_cast<size_t>(button_from_one - 1)]);
}

}  // namespace

// The mapping is symmetric, so a binding to either key of a pair accepts both. The side-neutral
// codes 0x10 to 0x12 have no twin.
uint32_t TwinKey(uint32_t key) {
  switch (key) {
    case 0x5B: return 0x5C;
    case 0x5C: return 0x5B;
    case 0xA0: return 0xA1;
    case 0xA1: return 0xA0;
    case 0xA2: return 0xA3;
    case 0xA3: return 0xA2;
    case 0xA4: return 0xA5;
    case 0xA5: return 0xA4;
    default: return 0;
  }
}

namespace velkor::inputter {

bool key_pushed(uint32_t key) {
  return Ask([key](const InputSnapshot& s) { return KeyPushed(s, key); });
}

}  // namespace velkor::inputter

bool KeyReleased(uint32_t key) {
  return Ask([key](const InputSnapshot& s) {
    return key <= 255 && Down(s.previous_keys[key]) && !Down(s.keys[key]);
  });
}

bool MouseButtonReleased(uint32_t button) {
  return Ask([button](const InputSnapshot& s) {
    return button < 8 && Down(s.previous_mouse.buttons[button]) && !Down(s.mouse.buttons[button]);
  });
}

bool PadButtonDown(uint32_t button) {
  return Ask([button](const InputSnapshot& s) {
    return button < 128 && Down(s.pad.joystick.buttons[button]);
  });
}

bool PadButtonPushed(uint32_t button) {
  return Ask([button](const InputSnapshot& s) {
    return button < 128 && Down(s.pad.joystick.buttons[button]) &&
           !Down(s.previous_pad.joystick.buttons[button]);
  });
}

bool PadButtonReleased(uint32_t button) {
  return Ask([button](const InputSnapshot& s) {
    return button < 128 && Down(s.previous_pad.joystick.buttons[button]) &&
           !Down(s.pad.joystick.buttons[button]);
  });
}

bool BindingHeld(int type, uint32_t value) {
  if (type == kBindingKeyboard) {
    return Ask([value](const InputSnapshot& s) { return KeyOrTwinDown(s, value & 0xFF); });
  }
  if (type == kBindingPad) {
    // The sign matters: a low byte of 0xFF becomes -1, which is no button, instead of button 255.
    const auto button = static_cast<int8_t>(value & 0xFF);
    return Ask([button](const InputSnapshot& s) { return PadDown(s, button); });
  }
  return false;
}

bool BindingKeyHeld(const KeyPadBinding& binding) {
  return BindingHeld(kBindingKeyboard, binding.key);
}

bool BindingKeyPushed(const KeyPadBinding& binding) {
  const uint32_t twin = TwinKey(binding.key);
  return Ask([&binding, twin](const InputSnapshot& s) {
    // Each key is compared with its own past, so pressing the right Ctrl counts as a push even
    // while the left one is held.
    return KeyPushed(s, binding.key) || (twin != 0 && KeyPushed(s, twin));
  });
}

bool BindingPadPushed(const KeyPadBinding& binding) {
  const int button = binding.pad_button;
  return Ask([button](const InputSnapshot& s) {
    if (button <= 0) return false;
    const auto index = static_cast<size_t>(button - 1);
    return Down(s.pad.joystick.buttons[index]) && !Down(s.previous_pad.joystick.buttons[index]);
  });
}

bool BindingPushed(const KeyPadBinding& binding, int type) {
  if (type == kBindingKeyboard) return BindingKeyPushed(binding);
  if (type == kBindingPad) return BindingPadPushed(binding);
  return false;
}

bool IsSkipKeyDown() {
  const KeyPadBinding* binding = velkor::input_info::skip_bindings().active();
  // Read ahead of Ask because the trigger flags live in the controller record, not in the
  // snapshot. A held trigger blocks only the pad button; the keys still skip.
  const bool trigger_held = DIApplication::GetTriggerState() != 0;
  return Ask([binding, trigger_held](const InputSnapshot& s) {
    if (binding) {
      if (KeyOrTwinDown(s, binding->key)) return true;
      return PadDown(s, binding->pad_button) && !trigger_held;
    }
    if (KeyDown(s, 0xA2) || KeyDown(s, 0xA3)) return true;
    // Counted from 1, so this reads table index 1.
    return PadDown(s, 2) && !trigger_held;
  });
}
