// The per-frame tests of one binding record against the device layer's input tables, and the
// overlap state changes they make.
#include <cstdint>

#include "data/keys/key_config.h"
#include "device/input/input_application.h"
#include "device/input/input_bindings.h"

namespace velkor::data {

namespace {

using binding_t = KEYCFG::overlapable_t;

// Kind 1: the key or its twin; kind 2: pad byte b (1-128) is button b - 1.
bool binding_code_down(int kind, int code) {
  if (kind == kBindingKeyboard)
    return code > 0 && code <= 0xFF && BindingHeld(kBindingKeyboard, static_cast<uint32_t>(code));
  if (kind == kBindingPad) return code >= 1 && code <= 128 && PadButtonDown(static_cast<uint32_t>(code - 1));
  return false;
}

bool binding_code_pressed(int kind, int code) {
  if (kind == kBindingKeyboard) {
    return code > 0 && code <= 0xFF && BindingKeyPushed(KeyPadBinding{static_cast<uint8_t>(code), 0});
  }
  if (kind == kBindingPad)
    return code >= 1 && code <= 128 && PadButtonPushed(static_cast<uint32_t>(code - 1));
  return false;
}

bool binding_code_released(int kind, int code) {
  if (kind == kBindingKeyboard) {
    if (code <= 0 || code > 0xFF) return false;
    // Records hold the folded key, so the release of its twin has to count too; a twin of 0 means
    // the key has none.
    const uint32_t twin = TwinKey(static_cast<uint32_t>(code));
    return KeyReleased(static_cast<uint32_t>(code)) || (twin != 0 && KeyReleased(twin));
  }
  if (kind == kBindingPad)
    return code >= 1 && code <= 128 && PadButtonReleased(static_cast<uint32_t>(code - 1));
  return false;
}

bool mask_allows(int kind, KEYCFG::device_mask_t mask) {
  return (kind == kBindingKeyboard && mask.keyboard) || (kind == kBindingPad && mask.pad);
}

}  // namespace

KEYCFG::device_mask_t KEYCFG::device_mask_t::make(bool allowed) {
  return {allowed, allowed && DIApplication::GetTriggerState() == 0};
}

std::uint32_t binding_t::value() const {
  // The pad button passes through uint8_t first, since a negative int8_t would otherwise extend
  // its sign over the reserved bytes. Key 0x20 with pad byte 3 gives 0x0320.
  return uint32_t{key} | uint32_t{static_cast<uint8_t>(pad_button)} << 8 | uint32_t{reserved[0]} << 16 |
         uint32_t{reserved[1]} << 24;
}

void binding_t::set_value(std::uint32_t value) {
  key = static_cast<uint8_t>(value);
  pad_button = static_cast<int8_t>(static_cast<uint8_t>(value >> 8));
  reserved = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

int binding_t::code(int kind) const {
  if (kind == kBindingKeyboard) return key;
  // Read unsigned so that byte 128, held in the int8_t as -128, comes back as 128 and not as a
  // negative code.
  if (kind == kBindingPad) return static_cast<uint8_t>(pad_button);
  return -1;
}

binding_t::overlap_list_t* binding_t::overlaps(int kind) {
  if (kind == kBindingKeyboard) return &keyboard_overlaps;
  if (kind == kBindingPad) return &pad_overlaps;
  return nullptr;
}

const binding_t::overlap_list_t* binding_t::overlaps(int kind) const {
  return const_cast<binding_t*>(this)->overlaps(kind);
}

// Reads the states without changing them; the change is left to update or trigger. An unshared
// binding fires on the press. A shared one waits: its first entry must already be armed, and the
// firing comes on the release.
KEYCFG::test_result_t binding_t::test(int kind, bool enabled) const {
  const overlap_list_t* list = overlaps(kind);
  if (!enabled || list == nullptr) return {};
  if (list->empty()) return {binding_code_pressed(kind, code(kind)), false};
  const overlap_t& first = *list->front();
  if (first.state != kArmed) return {false, true};
  if (binding_code_down(kind, first.code)) return {false, true};
  return {binding_code_released(kind, first.code), true};
}

// Idle goes to armed while the code is down, and armed goes back to idle once it is up. Suppressed
// lasts as long as the code stays down and allowed. This must run after test in a frame, because
// it turns an armed entry idle on the very release that test needs to see.
void binding_t::arm_held(int kind, bool allowed) {
  overlap_list_t* list = overlaps(kind);
  if (list == nullptr) return;
  for (const auto& overlap : *list) {
    if (allowed && overlap->code != 0 && binding_code_down(kind, overlap->code)) {
      if (overlap->state == kIdle) overlap->state = kArmed;
    } else {
      overlap->state = kIdle;
    }
  }
}

void binding_t::update(int kind, bool enabled, bool fired) {
  if (fired) {
    // Firing idles the entries of this kind, so a command on the other side of a shared entry
    // finds it no longer armed. The kind is checked because set_states would take -1 as both
    // devices.
    if (kind == kBindingKeyboard || kind == kBindingPad) set_states(kind, kIdle);
  } else {
    arm_held(kind, enabled);
  }
}

KEYCFG::test_result_t binding_t::trigger(device_mask_t mask, bool force) {
  test_result_t result;
  if (force) {
    result.fired = true;
  } else {
    // Both devices are tested before any entry changes, as arm_held below would wipe an armed
    // state on release.
    const test_result_t keyboard = test(kBindingKeyboard, mask.keyboard);
    if (keyboard.fired) result = {true, keyboard.shared};
    // A shared button that is armed and still down waits for its release.
    const bool pad_waits = !pad_overlaps.empty() && pad_overlaps.front()->state == kArmed &&
                           binding_code_down(kBindingPad, pad_overlaps.front()->code);
    if (mask.pad && !pad_waits) {
      const test_result_t pad = test(kBindingPad, true);
      if (pad.fired) result = {true, result.shared || pad.shared};
    }
  }
  if (result.fired) {
    // Resets both devices even when just one of them fired.
    set_states(-1, kIdle);
  } else {
    arm_held(kBindingKeyboard, mask.keyboard);
    arm_held(kBindingPad, mask.pad);
  }
  return result;
}

bool binding_t::pressed(device_mask_t mask) {
  // A hit leaves the overlap entries as they are; a miss suppresses the shared codes still down,
  // so that their later release does not fire.
  const bool result = (mask.keyboard && binding_code_pressed(kBindingKeyboard, key)) ||
                      (mask.pad && binding_code_pressed(kBindingPad, code(kBindingPad)));
  if (!result) {
    suppress_held(kBindingKeyboard, false);
    suppress_held(kBindingPad, false);
  }
  return result;
}

bool binding_t::held(device_mask_t mask, bool force) {
  const bool result = force || (mask.keyboard && binding_code_down(kBindingKeyboard, key)) ||
                      (mask.pad && binding_code_down(kBindingPad, code(kBindingPad)));
  if (!result) {
    suppress_held(kBindingKeyboard, false);
    suppress_held(kBindingPad, false);
  }
  return result;
}

bool binding_t::held(int kind, device_mask_t mask, bool force) {
  if (kind == -1) return held(mask, force);
  const bool result = force || (mask_allows(kind, mask) && binding_code_down(kind, code(kind)));
  if (!result) suppress_held(kind, false);
  return result;
}

void binding_t::suppress_held(int kind, bool skip) {
  overlap_list_t* list = overlaps(kind);
  if (skip || list == nullptr) return;
  for (const auto& overlap : *list) {
    // Entries only move towards suppressed here; a code that is up keeps its state.
    if (overlap->state != kSuppressed && binding_code_down(kind, overlap->code)) overlap->state = kSuppressed;
  }
}

void binding_t::refresh_suppression(int kind, device_mask_t mask) {
  overlap_list_t* list = overlaps(kind);
  if (list == nullptr) return;
  const bool allowed = mask_allows(kind, mask);
  for (const auto& overlap : *list) {
    // A suppressed entry stays so even after its key is up; arm_held, set_states or rearm_binding
    // releases it.
    if (overlap->state == kSuppressed) continue;
    overlap->state = allowed && binding_code_down(kind, overlap->code) ? kSuppressed : kIdle;
  }
}

void binding_t::refresh_suppression(device_mask_t mask) {
  refresh_suppression(kBindingKeyboard, mask);
  refresh_suppression(kBindingPad, mask);
}

void binding_t::set_states(int kind, std::int16_t state) {
  if (kind == -1) {
    set_states(kBindingKeyboard, state);
    set_states(kBindingPad, state);
    return;
  }
  if (overlap_list_t* list = overlaps(kind)) {
    for (const auto& overlap : *list) overlap->state = state;
  }
}

// Recomputes entries from the present input, suppressed ones included, which refresh_suppression
// would leave alone. Entries are shared, so the records on the other side change with them.
void KEYCFG::rearm_binding(overlapable_t& binding, device_mask_t mask) {
  for (const auto& overlap : binding.keyboard_overlaps) {
    overlap->state =
        mask.keyboard && binding_code_down(kBindingKeyboard, overlap->code) ? kSuppressed : kIdle;
  }
  // With the pad masked off its entries keep their state, whereas masked keyboard entries fall
  // idle.
  if (!mask.pad) return;
  for (const auto& overlap : binding.pad_overlaps) {
    overlap->state = binding_code_down(kBindingPad, overlap->code) ? kSuppressed : kIdle;
  }
}

}  // namespace velkor::data
