#pragma once
// What the battle's readers ask of the input devices: mouse buttons held and pressed in the last
// poll, and which devices the key bindings may look at. No device gives no input.
#include <cstdint>

#include "data/keys/key_config.h"
#include "device/input/input_application.h"

namespace velkor::battle {

class system_t;

inline constexpr std::uint32_t kLeftButton = 0;
inline constexpr std::uint32_t kRightButton = 1;
inline constexpr std::uint32_t kMiddleButton = 2;
inline constexpr std::uint32_t kFourthButton = 3;

inline bool mouse_held(std::uint32_t button) {
  const DIApplication* input = DIApplication::Instance();
  return input != nullptr && button < 8 && (input->snapshot().mouse.buttons[button] & kInputDown) != 0;
}
inline bool mouse_pushed(std::uint32_t button) {
  const DIApplication* input = DIApplication::Instance();
  return input != nullptr && button < 8 && (input->snapshot().mouse.buttons[button] & kInputDown) != 0 &&
         (input->snapshot().previous_mouse.buttons[button] & kInputDown) == 0;
}

// Advanced by every poll of the devices; 0 without input.
inline std::int32_t input_poll_serial() {
  const DIApplication* input = DIApplication::Instance();
  return input != nullptr ? input->snapshot().poll_serial : 0;
}

// The keyboard counts unless the battle's debug display holds it; the pad as well, unless a pad
// trigger is held.
bool keyboard_allowed(const system_t& system);
inline data::KEYCFG::device_mask_t binding_mask(const system_t& system) {
  return data::KEYCFG::device_mask_t::make(keyboard_allowed(system));
}

}  // namespace velkor::battle
