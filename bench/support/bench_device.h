#pragma once
// The headless device the drawing benchmarks run on: the platform's video on the offscreen driver
// (unless SDL_VIDEODRIVER names another), a hidden window and a windowed Direct3D device on it.
#include <cstdint>
#include <optional>

#include "device/graphics/application/d3d_application.h"
#include "platform/win/window_handle.h"

namespace bench_support {

// Starts the video, headless unless a driver is named; once started it stays for the process.
bool StartVideo();

// A hidden window; window() is the handle a device or a context is created on.
class HiddenWindow {
 public:
  HiddenWindow(int width, int height);
  ~HiddenWindow();
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;

  bool ok() const { return window_ != nullptr; }
  HWND window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

struct DeviceSettings {
  int width = 0;
  int height = 0;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;  // D3DFMT_UNKNOWN: no depth buffer
  uint32_t presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

// A windowed device with one back buffer of the settings' size.
D3DPRESENT_PARAMETERS PresentParameters(const DeviceSettings& settings);

// The process-wide Direct3D application holding a windowed device on a hidden window, as the
// game has it, for the life of the object.
class ScopedDevice {
 public:
  explicit ScopedDevice(const DeviceSettings& settings);
  ~ScopedDevice();
  ScopedDevice(const ScopedDevice&) = delete;
  ScopedDevice& operator=(const ScopedDevice&) = delete;

  bool ok() const { return ok_; }
  IDirect3DDevice9Ex* device() const { return g_D3DApplication->device.get(); }

 private:
  std::optional<HiddenWindow> window_;
  bool ok_ = false;
};

// The same application and device kept open for the rest of the process; true at once when a
// device is already open.
bool OpenDevice(const DeviceSettings& settings);

}  // namespace bench_support
