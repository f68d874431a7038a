/*
 * Builds the device list by starting SDL's audio subsystem just long enough to read the names, and
 * probes a device by opening a real output and dropping it.
 */
#include "platform/sound/output_devices.h"

#include <SDL.h>

#include "platform/sound/audio_output.h"

namespace platform::sound {

std::vector<OutputDeviceInfo> EnumerateOutputDevices() {
  std::vector<OutputDeviceInfo> devices;
  OutputDeviceInfo primary;
  primary.description = "Primary Sound Driver";
  devices.push_back(primary);
  if (GetOutputKind() != OutputKind::System) return devices;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return devices;

  SDL_version version;
  SDL_GetVersion(&version);
  const char* driver = SDL_GetCurrentAudioDriver();
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    if (!name) continue;
    OutputDeviceInfo device;
    device.id = name;
    device.description = name;
    device.module = driver ? driver : "";
    // These are SDL's own version parts: 2, 5 and 1 give high 0x00020005 and low 0x00010000.
    device.version_high = static_cast<uint32_t>(version.major) << 16 | version.minor;
    device.version_low = static_cast<uint32_t>(version.patch) << 16;
    devices.push_back(std::move(device));
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return devices;
}

bool ProbeOutputDevice(const std::string& id) {
  if (GetOutputKind() != OutputKind::System) return false;
  Result result;
  // The output is a temporary, destroyed at the end of this statement; its new mixer has no
  // buffers, so a probe is silent.
  return OpenSdlOutput(&id, std::make_shared<Mixer>(), result) != nullptr;
}

}  // namespace platform::sound
