/*
 * Lists the joysticks that SDL does not treat as game controllers and reads an opened one in the
 * style of DirectInput. A device is opened by GUID, must be acquired before Poll or GetDeviceState
 * will work, and drops back to unacquired when it is found unplugged. The object holds SDL's
 * instance id rather than a pointer and looks the joystick up on each use. Acquire can attach
 * again after a loss, while Poll brings in fresh values for GetDeviceState to convert.
 */
#include "platform/input/joystick_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/input/pad_button_taps.h"
#include "platform/input/pad_results.h"
#include "platform/input/pad_system.h"

namespace platform::input {
namespace {

JoystickGuid GuidOf(const SDL_JoystickGUID& sdl) {
  JoystickGuid guid;
  // The copy takes its length from our own array, so this stops the build if SDL's GUID is not 16
  // bytes.
  static_assert(sizeof(sdl.data) == 16);
  std::memcpy(guid.bytes.data(), sdl.data, guid.bytes.size());
  return guid;
}

std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

JoystickInstance InstanceAt(int index) {
  JoystickInstance instance;
  instance.guid = GuidOf(SDL_JoystickGetDeviceGUID(index));
  // This is SDL's device index, valid only for the current set of devices; an open device is
  // tracked by instance id instead.
  instance.joystick_id = index;
  instance.product_name = Text(SDL_JoystickNameForIndex(index));
  instance.instance_name = Text(SDL_JoystickPathForIndex(index));
  // SDL may have no path for a device; the product name then stands in.
  if (instance.instance_name.empty()) instance.instance_name = instance.product_name;
  return instance;
}

// The low byte holds the device type and the next one a subtype, hence the shifts by 8. Unknown
// kinds count as plain joysticks.
uint32_t DeviceTypeOf(SDL_JoystickType type) {
  constexpr uint32_t kStandard = 2 << 8;
  constexpr uint32_t kOther = 1 << 8;
  switch (type) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER:
    case SDL_JOYSTICK_TYPE_ARCADE_PAD:
    case SDL_JOYSTICK_TYPE_DANCE_PAD:
      return kDeviceTypeGamepad | kStandard;
    case SDL_JOYSTICK_TYPE_WHEEL:
      return kDeviceTypeDriving | kOther;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK:
    case SDL_JOYSTICK_TYPE_THROTTLE:
      return kDeviceTypeFlight | kOther;
    case SDL_JOYSTICK_TYPE_GUITAR:
    case SDL_JOYSTICK_TYPE_DRUM_KIT:
      return kDeviceTypeSupplemental | kOther;
    default:
      return kDeviceTypeJoystick | kStandard;
  }
}

// Hundredths of a degree clockwise from up, so right-down at 135 degrees is 13500. Centred needs a
// value of its own, since 0 means up.
uint32_t PovOf(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kPovCentred;
  }
}

}  // namespace

std::vector<JoystickInstance> EnumerateJoysticks() {
  std::vector<JoystickInstance> found;
  if (!PadSystemOpen()) return found;
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (!SDL_IsGameController(index)) found.push_back(InstanceAt(index));
  }
  return found;
}

int32_t JoystickDevice::Open(const JoystickGuid& guid, std::unique_ptr<JoystickDevice>* device) {
  if (!device) return kPadErrorInvalidArgument;
  // Cleared before the other checks, so a failed open leaves the caller with null rather than an
  // old device.
  device->reset();
  if (!PadSystemOpen()) return kPadErrorNotInitialized;
  SDL_JoystickUpdate();
  std::unique_ptr<JoystickDevice> opened(new JoystickDevice());
  if (!opened->attach(guid)) return kPadErrorDeviceNotRegistered;
  *device = std::move(opened);
  return kPadOk;
}

JoystickDevice::~JoystickDevice() { detach(); }

// Opens the first device with this GUID and reads its description and caps anew. Devices with
// equal GUIDs are not told apart; if one fails to open, the next match is tried.
bool JoystickDevice::attach(const JoystickGuid& guid) {
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (GuidOf(SDL_JoystickGetDeviceGUID(index)) != guid) continue;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) continue;
    instance_id_ = SDL_JoystickInstanceID(joystick);
    info_ = InstanceAt(index);
    caps_ = JoystickCaps{};
    caps_.size = sizeof(JoystickCaps);
    caps_.flags = kCapsAttached;
    caps_.device_type = DeviceTypeOf(SDL_JoystickGetType(joystick));
    // SDL reports a negative count on error, which becomes 0. The upper limit of 8 keeps
    // GetDeviceState within its eight axis pointers.
    caps_.axes = static_cast<uint32_t>(std::clamp(SDL_JoystickNumAxes(joystick), 0, 8));
    caps_.buttons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(joystick), 0, 128));
    caps_.povs = static_cast<uint32_t>(std::clamp(SDL_JoystickNumHats(joystick), 0, 4));
    caps_.firmware_revision = SDL_JoystickGetFirmwareVersion(joystick);
    caps_.hardware_revision = SDL_JoystickGetProductVersion(joystick);
    return true;
  }
  return false;
}

void JoystickDevice::detach() {
  // Looked up by id: closing the pad service frees SDL's joysticks under us.
  if (SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance_id_)) SDL_JoystickClose(joystick);
  // Forgetting the id makes a second detach harmless, as happens when the destructor runs after a
  // failed Acquire.
  instance_id_ = -1;
  acquired_ = false;
}

int32_t JoystickDevice::SetAxisRange(int32_t min, int32_t max) {
  // Equal or reversed limits are refused and the previous range stays in force.
  if (min >= max) return kPadErrorInvalidArgument;
  range_min_ = min;
  range_max_ = max;
  return kPadOk;
}

int32_t JoystickDevice::Acquire() {
  if (!PadSystemOpen()) return kPadErrorNotInitialized;
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance_id_);
  if (!joystick || !SDL_JoystickGetAttached(joystick)) {
    // Copied because attach takes the GUID by reference and overwrites info_ on success.
    const JoystickGuid guid = info_.guid;
    detach();
    // Lets SDL notice a device that was plugged back in before attach searches the list. The axis
    // range survives, as attach does not touch it.
    SDL_JoystickUpdate();
    if (!attach(guid)) return kPadErrorUnplugged;
  }
  acquired_ = true;
  return kPadOk;
}

int32_t JoystickDevice::Unacquire() {
  if (!acquired_) return kPadNoEffect;
  acquired_ = false;
  return kPadOk;
}

// Success is reported as kPadNoEffect, not kPadOk, so callers must not take that value for a
// failure.
int32_t JoystickDevice::Poll() {
  if (!acquired_) return kPadErrorNotAcquired;
  SDL_JoystickUpdate();
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance_id_);
  if (!joystick || !SDL_JoystickGetAttached(joystick)) {
    acquired_ = false;
    return kPadErrorInputLost;
  }
  return kPadNoEffect;
}

// Does not update SDL itself: the values are those of the last update, normally from Poll. The
// caller's state is written only on success.
int32_t JoystickDevice::GetDeviceState(JoystickState* state) {
  if (!state) return kPadErrorInvalidArgument;
  if (!acquired_) return kPadErrorNotAcquired;
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(instance_id_);
  if (!joystick || !SDL_JoystickGetAttached(joystick)) {
    acquired_ = false;
    return kPadErrorInputLost;
  }
  JoystickState read;
  int32_t* const axes[8] = {&read.lX,  &read.lY,  &read.lZ,         &read.lRx,
                            &read.lRy, &read.lRz, &read.sliders[0], &read.sliders[1]};
  // 64 bits, because the span of a full 32-bit range does not fit in int32_t.
  const int64_t span = static_cast<int64_t>(range_max_) - range_min_;
  for (uint32_t axis = 0; axis < caps_.axes; ++axis) {
    // Maps -32768..32767 onto the chosen range, rounding down. For -1000..1000 the ends give
    // exactly -1000 and 1000, and raw 0 gives 32768 * 2000 / 65535 = 1000, hence 0.
    const int64_t raw = SDL_JoystickGetAxis(joystick, static_cast<int>(axis));
    *axes[axis] = static_cast<int32_t>(range_min_ + (raw + 32768) * span / 65535);
  }
  // Hats the device lacks must read as centred; a zero would say they are held up.
  read.pov.fill(kPovCentred);
  for (uint32_t hat = 0; hat < caps_.povs; ++hat) {
    read.pov[hat] = PovOf(SDL_JoystickGetHat(joystick, static_cast<int>(hat)));
  }
  for (uint32_t button = 0; button < caps_.buttons; ++button) {
    // Taken before the test so that a held button does not skip the call; a press already released
    // again still shows as down in this read.
    const bool tapped = TakeJoystickButtonTap(instance_id_, button);
    if (SDL_JoystickGetButton(joystick, static_cast<int>(button)) || tapped) read.buttons[button] = 0x80;
  }
  *state = read;
  return kPadOk;
}

}  // namespace platform::input
