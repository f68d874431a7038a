/*
 * Answers questions about keys, mouse and pad from the input snapshot, whose pointer is fetched
 * once at construction. Without an input application every query gives a resting value. The New
 * queries compare the current state with the previous one, so they are true only in the snapshot
 * where a press begins.
 */
#include "script/process/reader_input.h"

#include <algorithm>

#include "device/input/input_application.h"
#include "script/process/script_process_links.h"

ReaderInput::ReaderInput() {
  if (DIApplication* input = DIApplication::Instance()) snapshot_ = &input->snapshot();
}

// Codes from 256 up count as not held, which also guards the array read in KeyNew.
bool ReaderInput::KeyHeld(uint32_t key) const {
  return snapshot_ && key < 256 && (snapshot_->keys[key] & kInputDown) != 0;
}

bool ReaderInput::KeyNew(uint32_t key) const {
  return KeyHeld(key) && (snapshot_->previous_keys[key] & kInputDown) == 0;
}

// A custom key of 0 means the slot has no key.
bool ReaderInput::SlotNew(int slot) const {
  const uint32_t key = ScriptProcessLinks().custom_key(slot);
  return key != 0 && KeyNew(key);
}

bool ReaderInput::ButtonHeld(int button) const {
  return snapshot_ && (snapshot_->mouse.buttons[static_cast<size_t>(button)] & kInputDown) != 0;
}

bool ReaderInput::ButtonNew(int button) const {
  return ButtonHeld(button) && (snapshot_->previous_mouse.buttons[static_cast<size_t>(button)] & kInputDown) == 0;
}

bool ReaderInput::PadNew(int button) const {
  if (!snapshot_) return false;
  const size_t b = static_cast<size_t>(button);
  return (snapshot_->pad.joystick.buttons[b] & kInputDown) != 0 &&
         (snapshot_->previous_pad.joystick.buttons[b] & kInputDown) == 0;
}

int32_t ReaderInput::Wheel() const { return snapshot_ ? snapshot_->mouse.wheel : 0; }
int32_t ReaderInput::HalfNotch() const { return snapshot_ ? snapshot_->half_wheel_delta : 0; }
int32_t ReaderInput::StickX() const { return snapshot_ ? snapshot_->pad.stick_x : 0; }
int32_t ReaderInput::StickY() const { return snapshot_ ? snapshot_->pad.stick_y : 0; }

// Nine tenths of the range: 1000 gives 900. The minimum of 1 keeps a centred stick below the
// threshold when the range is 0.
int32_t ReaderInput::StickThreshold() const {
  const int32_t maximum = snapshot_ ? snapshot_->axis_max : 0;
  return std::max(1, static_cast<int32_t>(static_cast<int64_t>(maximum) * 9 / 10));
}

double ReaderInput::RepeatDelay() const { return snapshot_ ? snapshot_->repeat_delay : 0.5; }
double ReaderInput::RepeatInterval() const { return snapshot_ ? snapshot_->repeat_interval : 0.05; }
