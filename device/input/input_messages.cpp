// What the input singleton takes from window messages and raw packets: key bytes, mouse button
// bytes, movement and wheel sums. Every key or button byte that changes sets the input-arrived
// flag; movement and the wheel do not.
#include <algorithm>

#include "device/input/input_application.h"
#include "platform/input/raw_input.h"
#include "platform/win/messages.h"

namespace {

using platform::win::GET_X_LPARAM;
using platform::win::GET_Y_LPARAM;
using platform::win::HIWORD;
using platform::win::LPARAM;
using platform::win::UINT;
using platform::win::WM_INPUT;
using platform::win::WM_KEYDOWN;
using platform::win::WM_KEYUP;
using platform::win::WM_LBUTTONDOWN;
using platform::win::WM_LBUTTONUP;
using platform::win::WM_MBUTTONDOWN;
using platform::win::WM_MBUTTONUP;
using platform::win::WM_MOUSEMOVE;
using platform::win::WM_MOUSEWHEEL;
using platform::win::WM_RBUTTONDOWN;
using platform::win::WM_RBUTTONUP;
using platform::win::WM_XBUTTONDOWN;
using platform::win::WM_XBUTTONUP;
using platform::win::WPARAM;
using platform::win::kKeyExtendedBit;
using platform::sync::LockGuard;

constexpr UINT kInputLanguageChanged = 0x0051;

// Sums stay within their type however long nobody polls.
void AddTo(int32_t& sum, int64_t delta) {
  // The addition is done in 64 bits and clamped before narrowing: 2147483640 + 20 stays at
  // INT32_MAX instead of wrapping negative.
  sum = static_cast<int32_t>(std::clamp<int64_t>(sum + delta, INT32_MIN, INT32_MAX));
}

}  // namespace

// Returns true for WM_INPUT alone; key and mouse messages give false even when they have been
// recorded.
bool DIApplication::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return false;
  switch (message) {
    case kInputLanguageChanged:
      // Another keyboard layout can give other keys for the same scan codes, so the maps are built
      // again.
      self->key_maps_.build();
      return false;
    case WM_INPUT:
      // Raw packets reach HandleRawInput straight from the event source.
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
      // The raw flag picks one source per device: messages count only while it is off and raw
      // packets only while it is on, so one press is not taken from both.
      if (self->keyboard_ && !self->keyboard_->raw) {
        const auto bits = static_cast<uint32_t>(lparam);
        self->handle_key(static_cast<uint32_t>(wparam), message == WM_KEYUP, (bits >> 16) & 0xFF,
                         (bits & kKeyExtendedBit) ? kKeyPrefixE0 : 0);
      }
      return false;
    default:
      break;
  }
  if (!self->mouse_ || self->mouse_->raw) return false;
  MouseRecord& mouse = *self->mouse_;
  // With swapped buttons Windows reports the physical right button as the left one. The swap is
  // undone here because the record counts physical buttons, and the poll applies it again for the
  // snapshot.
  const bool swapped = self->snapshot_.swap_buttons != 0;
  switch (message) {
    case WM_MOUSEMOVE: {
      const int x = GET_X_LPARAM(lparam);
      const int y = GET_Y_LPARAM(lparam);
      // The message carries a position, so movement is the difference from the last one seen.
      // Coordinates are signed and may be negative.
      AddTo(mouse.sum_x, x - mouse.last_x);
      AddTo(mouse.sum_y, y - mouse.last_y);
      mouse.last_x = static_cast<int16_t>(x);
      mouse.last_y = static_cast<int16_t>(y);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      self->set_mouse_button(swapped ? 1 : 0, message == WM_LBUTTONDOWN);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      self->set_mouse_button(swapped ? 0 : 1, message == WM_RBUTTONDOWN);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      self->set_mouse_button(2, message == WM_MBUTTONDOWN);
      break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      // The high word is 1 or 2 for the X buttons, giving record buttons 3 and 4.
      self->set_mouse_button(2 + HIWORD(wparam), message == WM_XBUTTONDOWN);
      break;
    case WM_MOUSEWHEEL:
      // The cast restores the sign of a turn toward the user: 0xFF88 becomes -120.
      AddTo(mouse.wheel, static_cast<int16_t>(HIWORD(wparam)));
      break;
    default:
      break;
  }
  return false;
}

void DIApplication::HandleRawInput(const platform::input::RawInput& input) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return;
  if (input.type == platform::input::RawDevice::Mouse) {
    if (self->mouse_ && self->mouse_->raw) self->handle_raw_mouse(input);
    return;
  }
  if (self->keyboard_ && self->keyboard_->raw) {
    const platform::input::RawKeyboard& key = input.keyboard;
    // The raw prefix bits go on unchanged, so they must have the same values as kKeyPrefixE0 and
    // kKeyPrefixE1 for the map lookup to work.
    self->handle_key(key.virtual_key, (key.flags & platform::input::kRawKeyBreak) != 0,
                     key.make_code,
                     key.flags & (platform::input::kRawKeyE0 | platform::input::kRawKeyE1));
  }
}

void DIApplication::handle_raw_mouse(const platform::input::RawInput& input) {
  const platform::input::RawMouse& packet = input.mouse;
  AddTo(mouse_->sum_x, packet.last_x);
  AddTo(mouse_->sum_y, packet.last_y);
  for (size_t button = 0; button < 5; ++button) {
    // Each button has two neighbouring bits, down then up: button 0 uses 0x1 and 0x2, button 3
    // uses 0x40 and 0x80. If a packet has both, the down is handled first, so the button ends
    // released but the press stays latched.
    const uint32_t down_flag = 1u << (2 * button);
    if (packet.button_flags & down_flag) set_mouse_button(button, true);
    if (packet.button_flags & (down_flag << 1)) set_mouse_button(button, false);
  }
  if (packet.button_flags & platform::input::kRawMouseWheel) AddTo(mouse_->wheel, packet.wheel);
}

void DIApplication::handle_key(uint32_t virtual_key, bool up, uint32_t scan, uint32_t prefix_flags) {
  if (virtual_key < 1 || virtual_key > 254 || IsIgnoredInputKey(virtual_key)) return;
  if (virtual_key == 13 || virtual_key == 16 || virtual_key == 17 || virtual_key == 18) {
    if (!key_maps_.built()) key_maps_.build();
    uint32_t specific = 0;
    // A generic key that the map cannot resolve is recorded under its generic code.
    if (key_maps_.virtual_key_of(prefix_flags, scan, &specific)) {
      if (specific > 255) return;
      virtual_key = specific;
    }
  }
  const uint8_t value = up ? 0 : kInputDown;
  // The latch outlives the key's release until the next poll. Down and up between two polls leave
  // keys at 0 but pressed set, so the poll still shows the key down once.
  if (!up) keyboard_->pressed[virtual_key] = kInputDown;
  uint8_t& byte = keyboard_->keys[virtual_key];
  // Auto-repeat sends further downs for a held key; the byte does not change, so they do not count
  // as new input.
  if (byte != value) {
    byte = value;
    input_arrived_ = 1;
  }
}

// Works like handle_key, with a latch for short clicks; a button number beyond the record is
// ignored.
void DIApplication::set_mouse_button(size_t button, bool down) {
  if (button >= mouse_->buttons.size()) return;
  const uint8_t value = down ? kInputDown : 0;
  if (down) mouse_->pressed[button] = kInputDown;
  uint8_t& byte = mouse_->buttons[button];
  if (byte != value) {
    byte = value;
    input_arrived_ = 1;
  }
}
