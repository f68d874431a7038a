#pragma once
// The reader's input as the "Script" process reads it in one frame: keys, mouse buttons, the
// wheel, the pad buttons and the stick of the last input poll, and the configured keys of the
// key customisation.
#include <cstdint>

struct InputSnapshot;

enum : uint32_t {
  kVkBack = 0x08,
  kVkReturn = 0x0D,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkNumpad2 = 0x62,
  kVkNumpad4 = 0x64,
  kVkNumpad6 = 0x66,
  kVkNumpad8 = 0x68,
  kVkPadA = 0xC3,  // the pad's A button as a keyboard key
};

class ReaderInput {
 public:
  // Reads the input singleton's last poll (nothing pressed without one).
  ReaderInput();

  bool KeyNew(uint32_t key) const;
  bool KeyHeld(uint32_t key) const;
  // The configured key of a key-customisation slot, newly pressed; false for a slot without key.
  bool SlotNew(int slot) const;
  // 0 left, 1 right; the caller adds whether the pointer is inside the client area.
  bool ButtonNew(int button) const;
  bool ButtonHeld(int button) const;
  bool PadNew(int button) const;
  int32_t Wheel() const;
  // Half a wheel notch (60 with the usual 120-unit notch); 0 without a wheel.
  int32_t HalfNotch() const;
  int32_t StickX() const;
  int32_t StickY() const;
  // The stick's threshold: max(1, trunc(axis maximum x 9 / 10)).
  int32_t StickThreshold() const;
  double RepeatDelay() const;
  double RepeatInterval() const;

 private:
  const InputSnapshot* snapshot_ = nullptr;
};
