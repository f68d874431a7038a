/*
 * Keeps the shared presentation parameters, adapter and aspect ratio. ReadPresentSettings fills in
 * window mode, size and adapter, then ends in LoadPresentSettings, which reads the Windowed flag
 * to choose formats and refresh rate, so the flag has to be set first. ResetPresentParameters puts
 * back the fixed template, including the automatic depth buffer switch that decides whether a
 * depth format is chosen at all.
 */
#include "app/settings/present_settings.h"

#include "app/settings/settings.h"
#include "device/graphics/application/d3d_application.h"

D3DPRESENT_PARAMETERS presentParameters;
uint32_t presentAdapter = 0;
double screenAspect = 16.0 / 9.0;

namespace {

// Before the application object exists, this test and the next one answer yes, so missing
// knowledge forces neither full screen nor 16-bit colour.
bool DeviceCanRenderWindowed() {
  return !g_D3DApplication || (g_D3DApplication->capFlags & kCapWindowed) != 0;
}

bool DeviceCanDoFullColourFullscreen() {
  return !g_D3DApplication || (g_D3DApplication->capFlags & kCapFullscreenX8R8G8B8) != 0;
}

// Depth formats the device can create; a stored choice outside them falls back like a failed
// depth-stencil match would.
bool DepthFormatUsable(int format) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D24X8:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
      return true;
    default:
      return false;
  }
}

// Falls back to X8R8G8B8 when the adapter cannot be asked or reports no format.
D3DFORMAT DesktopFormat(uint32_t adapter) {
  D3DDISPLAYMODE mode{};
  if (g_D3DApplication && g_D3DApplication->d3d &&
      g_D3DApplication->d3d->GetAdapterDisplayMode(adapter, &mode) == D3D_OK && mode.Format != D3DFMT_UNKNOWN)
    return mode.Format;
  return D3DFMT_X8R8G8B8;
}

}  // namespace

void ResetPresentParameters() {
  presentParameters = D3DPRESENT_PARAMETERS{};
  presentParameters.BackBufferWidth = 1280;
  presentParameters.BackBufferHeight = 720;
  presentParameters.BackBufferFormat = D3DFMT_UNKNOWN;
  presentParameters.BackBufferCount = 1;
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.Windowed = 1;
  presentParameters.EnableAutoDepthStencil = 1;
  presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
  presentParameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  presentAdapter = 0;
}

void UpdateScreenAspect() {
  // The cast comes before the division: 1280 by 720 gives 1.78, where whole numbers would give 1.
  screenAspect = ScreenHeight != 0 ? static_cast<double>(ScreenWidth) / ScreenHeight : 16.0 / 9.0;
}

void ReadPresentSettings() {
  bool fullscreen = Fullscreen != 0 || !DeviceCanRenderWindowed();
  presentParameters.Windowed = fullscreen ? 0 : 1;
  presentParameters.BackBufferWidth = static_cast<uint32_t>(ScreenWidth);
  presentParameters.BackBufferHeight = static_cast<uint32_t>(ScreenHeight);
  uint32_t adapters = g_D3DApplication && g_D3DApplication->d3d ? g_D3DApplication->d3d->GetAdapterCount() : 1;
  // The cast turns a negative adapter into a huge number, so one comparison covers both ends: with
  // two adapters, 1 is kept while 2 and -1 become 0.
  presentAdapter = fullscreen && static_cast<uint32_t>(DisplayAdapter) < adapters ? static_cast<uint32_t>(DisplayAdapter) : 0;
  UpdateScreenAspect();
  LoadPresentSettings();
}

void LoadPresentSettings() {
  bool windowed = presentParameters.Windowed != 0;
  if (windowed) presentAdapter = 0;
  // Copy is chosen only when the capabilities are known and lack the flag.
  presentParameters.SwapEffect =
      g_D3DApplication && !(g_D3DApplication->caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD)
          ? D3DSWAPEFFECT_COPY
          : D3DSWAPEFFECT_DISCARD;
  if (windowed)
    presentParameters.BackBufferFormat = DesktopFormat(0);
  else
    presentParameters.BackBufferFormat = DeviceCanDoFullColourFullscreen() ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  // A stored 0 or an unlisted format gives D24S8.
  if (presentParameters.EnableAutoDepthStencil)
    presentParameters.AutoDepthStencilFormat =
        DepthFormat != 0 && DepthFormatUsable(DepthFormat) ? static_cast<D3DFORMAT>(DepthFormat) : D3DFMT_D24S8;
  // Direct3D 9 requires a refresh rate of 0 for a windowed swap chain.
  presentParameters.FullScreen_RefreshRateInHz = windowed ? 0 : static_cast<uint32_t>(RefreshRate);
  presentParameters.PresentationInterval = Vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  // Multisampling is not offered by the device layer.
  presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParameters.MultiSampleQuality = 0;
}
