/*
 * Opens a windowed Direct3D device on a hidden window, either for the life of a ScopedDevice or,
 * through OpenDevice, for the rest of the process. Both ways start the video first, then make the
 * window, then go through CreateApplicationDevice, and both work on the one global
 * g_D3DApplication. A step that fails stops the chain and is answered as false or by ok().
 */
#include "bench/support/bench_device.h"

#include "platform/win/window.h"

namespace bench_support {

namespace {

constexpr char kBenchWindowClass[] = "bench";

}  // namespace

bool StartVideo() {
  platform::win::PreferHeadlessVideo();
  return platform::win::EnsureVideo(nullptr);
}

HiddenWindow::HiddenWindow(int width, int height) {
  // A second registration of the class is refused and leaves the first in place.
  platform::win::RegisterClassExA({0, platform::win::DefWindowProc, kBenchWindowClass});
  window_ = platform::win::CreateWindowExA(0, kBenchWindowClass, "bench", 0, 0, 0, width, height, nullptr, nullptr);
}

HiddenWindow::~HiddenWindow() {
  if (window_ != nullptr) platform::win::DestroyWindow(window_);
}

D3DPRESENT_PARAMETERS PresentParameters(const DeviceSettings& settings) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = static_cast<uint32_t>(settings.width);
  params.BackBufferHeight = static_cast<uint32_t>(settings.height);
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.Windowed = 1;
  if (settings.depthFormat != D3DFMT_UNKNOWN) {
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = settings.depthFormat;
  }
  params.PresentationInterval = settings.presentationInterval;
  return params;
}

namespace {

bool CreateApplicationDevice(const DeviceSettings& settings, HiddenWindow& window) {
  if (!window.ok() || !CreateDirect3D(false)) return false;
  D3DPRESENT_PARAMETERS params = PresentParameters(settings);
  return SUCCEEDED(D3DApp::SetDevice(&params, D3DDEVTYPE_HAL, 0, window.window()));
}

}  // namespace

ScopedDevice::ScopedDevice(const DeviceSettings& settings) {
  if (!StartVideo()) return;
  window_.emplace(settings.width, settings.height);
  ok_ = CreateApplicationDevice(settings, *window_);
}

// The application goes before the window its device was created on. Clearing the global lets a
// later device start anew, and the null test covers a constructor that stopped early.
ScopedDevice::~ScopedDevice() {
  if (g_D3DApplication != nullptr) {
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
  }
  window_.reset();
}

bool OpenDevice(const DeviceSettings& settings) {
  // A device that is already open is kept as it is, so the settings of a later call have no
  // effect.
  if (g_D3DApplication && g_D3DApplication->device) return true;
  if (!StartVideo()) return false;
  // Never closed: what the benchmarks leave on the device lives until the process ends.
  static HiddenWindow* const window = new HiddenWindow(settings.width, settings.height);
  return CreateApplicationDevice(settings, *window);
}

}  // namespace bench_support
