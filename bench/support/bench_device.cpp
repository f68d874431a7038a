#include "bench/support/bench_device.h"

namespace bench_support {

bool StartVideo() {
  SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void StopVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

HiddenWindow::HiddenWindow(int width, int height) {
  sdl_ = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  window_.sdl = sdl_;
}

HiddenWindow::~HiddenWindow() {
  if (sdl_ != nullptr) SDL_DestroyWindow(sdl_);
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
  video_ = StartVideo();
  if (!video_) return;
  window_.emplace(settings.width, settings.height);
  ok_ = CreateApplicationDevice(settings, *window_);
}

ScopedDevice::~ScopedDevice() {
  if (g_D3DApplication != nullptr) {
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
  }
  window_.reset();
  if (video_) StopVideo();
}

bool OpenDevice(const DeviceSettings& settings) {
  if (g_D3DApplication && g_D3DApplication->device) return true;
  if (!StartVideo()) return false;
  // Never closed: what the benchmarks leave on the device lives until the process ends.
  static HiddenWindow* const window = new HiddenWindow(settings.width, settings.height);
  return CreateApplicationDevice(settings, *window);
}

}  // namespace bench_support
