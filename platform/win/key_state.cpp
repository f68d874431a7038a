/*
 * Keeps two separate tables of 256 key bytes and reports from them in the format of the Windows
 * calls. Both setters go through the same update, which also keeps the generic Shift, Ctrl and Alt
 * entries in step with their sides. Since the tables are fed separately, the same key may be down
 * in one and up in the other.
 */
#include "platform/win/key_state.h"

#include <array>
#include <atomic>

#include "platform/win/virtual_keys.h"

namespace platform::win {
namespace {

struct KeyTable {
  // Bit 0: down, bit 1: toggled. Atomic because input threads may ask the asynchronous state.
  std::array<std::atomic<uint8_t>, 256> keys{};

  void set(UINT virtual_key, bool down) {
    if (virtual_key == 0 || virtual_key > 0xFF) return;
    std::atomic<uint8_t>& key = keys[virtual_key];
    uint8_t old_value = key.load();
    uint8_t value = down ? static_cast<uint8_t>(old_value | 1) : static_cast<uint8_t>(old_value & ~1);
    // Only a change from up to down flips the toggle, so auto-repeat leaves it alone. Starting
    // from 0, press, release, press, release store 3, 2, 1, 0.
    if (down && !(old_value & 1)) value ^= 2;
    key.store(value);
  }

  bool is_down(UINT virtual_key) const { return virtual_key <= 0xFF && (keys[virtual_key].load() & 1); }

  // The side is stored first because the generic state is worked out from both sides: releasing
  // left Shift while right Shift is held leaves VK_SHIFT down.
  void set_with_generic(UINT virtual_key, bool down) {
    set(virtual_key, down);
    UINT left = 0;
    UINT right = 0;
    UINT generic = 0;
    switch (virtual_key) {
      case VK_LSHIFT: case VK_RSHIFT: left = VK_LSHIFT; right = VK_RSHIFT; generic = VK_SHIFT; break;
      case VK_LCONTROL: case VK_RCONTROL: left = VK_LCONTROL; right = VK_RCONTROL; generic = VK_CONTROL; break;
      case VK_LMENU: case VK_RMENU: left = VK_LMENU; right = VK_RMENU; generic = VK_MENU; break;
      default: return;
    }
    set(generic, is_down(left) || is_down(right));
  }

  // Bit 15 while down; with `toggle` also bit 0 for the toggle state.
  int16_t report(int virtual_key, bool toggle) const {
    if (virtual_key < 0 || virtual_key > 0xFF) return 0;
    const uint8_t value = keys[virtual_key].load();
    uint16_t result = 0;
    if (value & 1) result |= 0x8000;
    if (toggle && (value & 2)) result |= 0x0001;
    return static_cast<int16_t>(result);
  }

  // Only the down bits go; the toggles survive.
  void clear() {
    for (auto& key : keys) key.store(static_cast<uint8_t>(key.load() & 2));
  }
};

KeyTable& AsyncTable() {
  static KeyTable table;
  return table;
}

KeyTable& MessageTable() {
  static KeyTable table;
  return table;
}

}  // namespace

int16_t GetKeyState(int virtual_key) { return MessageTable().report(virtual_key, true); }
int16_t GetAsyncKeyState(int virtual_key) { return AsyncTable().report(virtual_key, false); }

void SetAsyncKeyDown(UINT virtual_key, bool down) { AsyncTable().set_with_generic(virtual_key, down); }
void SetMessageKeyDown(UINT virtual_key, bool down) { MessageTable().set_with_generic(virtual_key, down); }

void ClearKeyStates() {
  AsyncTable().clear();
  MessageTable().clear();
}

}  // namespace platform::win
