#pragma once
// Joysticks read the way DirectInput reads them: a device chosen by its GUID (SDL's joystick
// GUID, the pad identity the settings store), acquired before it is read, whose state is a
// DirectInput joystick record with every axis scaled to the range the game sets. Pads that SDL
// knows as game controllers are read through game_controllers.h instead; these are the others.
//
// Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::input {

struct JoystickGuid {
  std::array<uint8_t, 16> bytes{};
  bool operator==(const JoystickGuid&) const = default;
};

// The joystick record (272 bytes): six axes, two sliders, four POVs in hundredths of a degree
// clockwise from up (0xFFFFFFFF centred), 128 button bytes (0x80 held), then velocity,
// acceleration and force fields that these devices leave 0.
struct JoystickState {
  int32_t lX = 0, lY = 0, lZ = 0;
  int32_t lRx = 0, lRy = 0, lRz = 0;
  std::array<int32_t, 2> sliders{};
  std::array<uint32_t, 4> pov{};
  std::array<uint8_t, 128> buttons{};
  std::array<int32_t, 24> motion{};
};
static_assert(sizeof(JoystickState) == 272);

inline constexpr uint32_t kPovCentred = 0xFFFFFFFF;

// Device type bytes: the type in the low byte, the sub-type in the next.
inline constexpr uint32_t kDeviceTypeJoystick = 0x14;
inline constexpr uint32_t kDeviceTypeGamepad = 0x15;
inline constexpr uint32_t kDeviceTypeDriving = 0x16;
inline constexpr uint32_t kDeviceTypeFlight = 0x17;
inline constexpr uint32_t kDeviceTypeSupplemental = 0x1C;

inline constexpr uint32_t kCapsAttached = 0x1;

// The capabilities record (44 bytes).
struct JoystickCaps {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t device_type = 0;
  uint32_t axes = 0;
  uint32_t buttons = 0;
  uint32_t povs = 0;
  uint32_t ff_sample_period = 0;
  uint32_t ff_min_time_resolution = 0;
  uint32_t firmware_revision = 0;
  uint32_t hardware_revision = 0;
  uint32_t driver_version = 0;
};
static_assert(sizeof(JoystickCaps) == 44);

struct JoystickInstance {
  JoystickGuid guid;
  int joystick_id = 0;        // SDL's device index when enumerated
  std::string product_name;   // UTF-8
  std::string instance_name;  // UTF-8: the device path, or the product name without one
};

// The attached joysticks that are not game controllers, by ascending joystick id.
std::vector<JoystickInstance> EnumerateJoysticks();

class JoystickDevice {
 public:
  // Opens the first attached joystick with this GUID: kPadOk, or a failure code when there is
  // none (kPadErrorDeviceNotRegistered) or the pad service is closed.
  static int32_t Open(const JoystickGuid& guid, std::unique_ptr<JoystickDevice>* device);
  ~JoystickDevice();
  JoystickDevice(const JoystickDevice&) = delete;
  JoystickDevice& operator=(const JoystickDevice&) = delete;

  const JoystickInstance& info() const { return info_; }
  const JoystickCaps& caps() const { return caps_; }

  // Every axis reads min at one end and max at the other from now on.
  int32_t SetAxisRange(int32_t min, int32_t max);
  // Acquiring a detached device looks for it again among the attached ones.
  int32_t Acquire();
  int32_t Unacquire();
  // Takes in the device's newest state: kPadNoEffect, kPadErrorNotAcquired, or
  // kPadErrorInputLost once the device is detached (it is then no longer acquired).
  int32_t Poll();
  int32_t GetDeviceState(JoystickState* state);

 private:
  JoystickDevice() = default;
  bool attach(const JoystickGuid& guid);
  void detach();

  int32_t instance_id_ = -1;  // SDL's instance id while open
  bool acquired_ = false;
  int32_t range_min_ = -32768;
  int32_t range_max_ = 32767;
  JoystickInstance info_;
  JoystickCaps caps_;
};

}  // namespace platform::input
