// The input singleton's pad: choosing it, its axis range, acquiring it, and its log block.
#include <string>

#include "device/input/input_application.h"
#include "platform/codepage/codepage.h"
#include "platform/input/game_controllers.h"
#include "platform/input/pad_results.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

using platform::sync::LockGuard;

constexpr int32_t kAxisMin = -1000;
constexpr int32_t kAxisMax = 1000;
// Acquisition is retried while the device answers "input lost", but not for ever.
constexpr int kAcquireAttempts = 16;

const char* ErrorText(HRESULT hr) { return GetErrorText(static_cast<uint32_t>(hr)); }

// Device names come as UTF-8; the log takes code page 932, with "?" for what it cannot show.
std::string LogText(const std::string& utf8) {
  // Converting one wchar_t at a time limits a failure to a single "?" and keeps the rest of the
  // name.
  std::string out;
  for (wchar_t c : platform::codepage::utf8_to_wide(utf8)) {
    std::string converted;
    out += platform::codepage::from_wide(std::wstring_view(&c, 1), platform::codepage::kShiftJis, converted)
               ? converted
               : std::string("?");
  }
  return out;
}

// Takes the low byte of the DirectInput device type; LogPadInfo splits off the subtype.
const char* DeviceTypeName(uint32_t type) {
  switch (type) {
    case 0x12: return "mouse";
    case 0x13: return "keyboard";
    case 0x14: return "joystick";
    case 0x15: return "game pad";
    case 0x16: return "steering type";
    case 0x17: return "for Flight Simulator";
    case 0x18: return "for 1st person";
    case 0x1A: return "screen pointer";
    case 0x1B: return "remote control device";
    case 0x1C: return "supplemental";
    default: return "unknown";
  }
}

}  // namespace

HRESULT DIApplication::SetPadDevice(const platform::input::JoystickGuid* guid, int user_index) {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  return self ? self->set_pad_device(guid, user_index) : E_FAIL;
}

// Picks the pad in a fixed order: the given joystick, then the given controller user, then the
// first connected controller, then a joystick. The old pad and its capabilities are dropped first,
// so a failed or empty search (S_FALSE) leaves no pad rather than a stale one.
HRESULT DIApplication::set_pad_device(const platform::input::JoystickGuid* guid, int user_index) {
  snapshot_.caps = platform::input::JoystickCaps{};
  snapshot_.button_count = 0;
  release_pad();
  xinput_.reset();
  if (guid) return open_joystick(*guid);
  // A user index in range is taken even when nothing is connected there; polls then give S_FALSE
  // until the controller appears.
  if (user_index >= 0 && user_index < static_cast<int>(platform::input::kMaxControllerUsers)) {
    use_xinput(user_index);
    return S_OK;
  }
  for (uint32_t user = 0; user < platform::input::kMaxControllerUsers; ++user) {
    if (platform::input::GetControllerCapabilities(user) == platform::input::kErrorSuccess) {
      use_xinput(static_cast<int>(user));
      return S_OK;
    }
  }
  const std::vector<platform::input::JoystickInstance> joysticks = platform::input::EnumerateJoysticks();
  const platform::input::JoystickInstance* chosen = nullptr;
  for (const platform::input::JoystickInstance& joystick : joysticks) {
    // The lowest joystick id wins, the first one on a tie. Id 0 cannot be beaten, so the search
    // ends there.
    if (!chosen || joystick.joystick_id < chosen->joystick_id) chosen = &joystick;
    if (joystick.joystick_id == 0) break;
  }
  if (!chosen) return S_FALSE;
  return open_joystick(chosen->guid);
}

// Expects the previous pad to be released already. Only a failed open is an error here; trouble
// with acquiring or the axis range is logged, and the device is kept.
HRESULT DIApplication::open_joystick(const platform::input::JoystickGuid& guid) {
  std::unique_ptr<platform::input::JoystickDevice> device;
  const HRESULT hr = platform::input::JoystickDevice::Open(guid, &device);
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "DIApplication::SetPadDevice", ErrorText(hr));
    return hr;
  }
  // The capabilities are read before the move, which leaves the local pointer null.
  snapshot_.caps = device->caps();
  snapshot_.button_count = static_cast<int32_t>(device->caps().buttons);
  pad_device_ = std::move(device);
  // The result can be ignored because poll_pad_device acquires again whenever the device's own
  // poll fails.
  acquire_pad();
  set_pad_range();
  return S_OK;
}

void DIApplication::use_xinput(int user_index) {
  xinput_ = std::make_unique<XInputRecord>();
  xinput_->user_index = user_index;
  const uint32_t code = platform::input::GetControllerCapabilities(static_cast<uint32_t>(user_index));
  const bool connected = code == platform::input::kErrorSuccess;
  // A missing controller gets the same capabilities without the attached flag. Any other error
  // leaves them cleared, and with no POV counted DerivePadStick ignores the D-pad.
  if (connected || code == platform::input::kErrorDeviceNotConnected) {
    platform::input::JoystickCaps& caps = snapshot_.caps;
    caps.size = 48;
    caps.flags = connected ? platform::input::kCapsAttached : 0;
    // LogPadInfo splits this into type 0x15 and subtype 0x02 and prints "game pad (0x15,
    // sub:0x02)".
    caps.device_type = 0x215;
    // These counts match what FillPadStateFromController fills: two axes for each thumbstick and
    // one for the triggers, ten buttons and one POV.
    caps.axes = 5;
    caps.buttons = 10;
    caps.povs = 1;
    snapshot_.button_count = 10;
  }
  set_pad_range();
}

HRESULT DIApplication::SetPadRange() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  return self ? self->set_pad_range() : E_FAIL;
}

// The snapshot's range changes only once the pad delivers it, since the poll scales and combines
// axes by these numbers.
HRESULT DIApplication::set_pad_range() {
  if (xinput_) {
    // A controller has no range to set; its readings are scaled to these limits at each poll.
    snapshot_.axis_min = kAxisMin;
    snapshot_.axis_max = kAxisMax;
    return S_OK;
  }
  // Having no pad counts as success and leaves the range alone.
  if (!pad_device_) return S_OK;
  const HRESULT hr = pad_device_->SetAxisRange(kAxisMin, kAxisMax);
  if (SUCCEEDED(hr)) {
    snapshot_.axis_min = kAxisMin;
    snapshot_.axis_max = kAxisMax;
  } else {
    LogPrintf("%s: %s", "DIApplication::SetPadRange", ErrorText(hr));
    // After a refusal the device is asked to take back the range still in the snapshot, so that
    // both agree; the caller gets the first error.
    pad_device_->SetAxisRange(snapshot_.axis_min, snapshot_.axis_max);
  }
  return hr;
}

HRESULT DIApplication::acquire_pad() {
  HRESULT hr = pad_device_->Acquire();
  // The first call counts as attempt one, so 16 calls are made at most. Any answer other than
  // "input lost" ends the loop at once.
  for (int attempt = 1; hr == platform::input::kPadErrorInputLost && attempt < kAcquireAttempts; ++attempt)
    hr = pad_device_->Acquire();
  // Another application holding the device is not worth a log line, and poll_pad_device treats it
  // as quiet too.
  if (FAILED(hr) && hr != platform::input::kPadErrorOtherApplicationHasPriority)
    LogPrintf("%s: %s", "DIApplication::SetAcquire", ErrorText(hr));
  return hr;
}

void DIApplication::release_pad() {
  if (!pad_device_) return;
  pad_device_->Unacquire();
  // The device gives up its acquisition before it is destroyed.
  pad_device_.reset();
}

void DIApplication::LogPadInfo() {
  LockGuard guard(Lock());
  DIApplication* self = Instance();
  if (!self) return;
  const platform::input::JoystickCaps& caps = self->snapshot_.caps;
  if (self->xinput_) {
    LogPrintf("Game Controller: XInput");
    LogPrintf("  User index: %d", self->xinput_->user_index);
  } else if (!self->pad_device_) {
    // The capability lines below are printed in this case too, from the cleared record.
    LogPrintf("Game Controller: No devices.");
  } else {
    const platform::input::JoystickInstance& info = self->pad_device_->info();
    LogPrintf("Game Controller: DirectInput");
    LogPrintf("  Device name: %s(%s)", LogText(info.product_name).c_str(),
              LogText(info.instance_name).c_str());
    LogPrintf("  Firmware Revision: %d", static_cast<int>(caps.firmware_revision));
    LogPrintf("  Hardware Revision: %d", static_cast<int>(caps.hardware_revision));
    LogPrintf("  Driver Version: %d", static_cast<int>(caps.driver_version));
  }
  const uint32_t type = caps.device_type & 0xFF;
  const uint32_t sub_type = (caps.device_type >> 8) & 0xFF;
  LogPrintf("  Device Type: %s (0x%02x, sub:0x%02x)", DeviceTypeName(type), type, sub_type);
  LogPrintf("  Axes: %d", static_cast<int>(caps.axes));
  LogPrintf("  Buttons: %d", static_cast<int>(caps.buttons));
  LogPrintf("  POVs: %d", static_cast<int>(caps.povs));
}
