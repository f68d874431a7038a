#pragma once
// The list of output devices, in the order the system reports them: first the default device
// (no identifier), then every named device of the audio driver. Names are UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::sound {

struct OutputDeviceInfo {
  std::optional<std::string> id;  // what opens this device; none for the default device
  std::string description;        // the device's name
  std::string module;             // the audio driver behind it ("pulseaudio", "alsa", "dummy" ...)
  // The driver's version as four 16-bit parts a.b.c.d: high = a << 16 | b, low = c << 16 | d.
  uint32_t version_high = 0;
  uint32_t version_low = 0;
};

// With an output kind other than System, only the default device is listed.
std::vector<OutputDeviceInfo> EnumerateOutputDevices();

// Whether the named device opens (it is closed again at once).
bool ProbeOutputDevice(const std::string& id);

}  // namespace platform::sound
