/*
 * Creates and tears down the process-wide Direct3D application and brings up its device.
 * CreateDirect3D publishes the application in g_D3DApplication, and D3DApp::SetDevice then needs
 * its Direct3D object to check the adapter, create the device, log what was obtained and set the
 * first viewport. DestroyD3DApplication undoes this from the outside in: caches, registered
 * resources, device, Direct3D object. The D3DApp functions read and write the shared application,
 * so they fail or return early when it, or the object they need, does not exist.
 */
#include "device/graphics/application/d3d_application.h"

#include <new>

#include "device/graphics/application/d3d_resource_registry.h"
#include "device/graphics/application/d3d_shutdown_hook.h"
#include "device/graphics/application/device_lock.h"
#include "device/graphics/resources/image_cache.h"
#include "device/graphics/resources/kept_textures.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

D3DApplication* g_D3DApplication = nullptr;
float g_Depth2D = 0.0f;

namespace {

const char* DeviceTypeName(D3DDEVTYPE type) {
  switch (type) {
    case D3DDEVTYPE_HAL:
      return "HAL";
    case D3DDEVTYPE_REF:
      return "REF";
    case D3DDEVTYPE_NULLREF:
      return "NULLREF";
    default:
      return "Unknown";
  }
}

// Drops references of the first member until the registry is empty, so that every resource is
// destroyed whatever references are still outstanding.
template <class Registry>
void DestroyAll(Registry& registry) {
  // The first member is looked up again on every pass, because dropping the last reference can
  // unregister the resource and invalidate an iterator. After the drop, the pointer is only
  // compared, not dereferenced, since the object may already be gone.
  while (!registry.empty()) {
    D3DDeviceResource* first = *registry.begin();
    if (first->DropReference() <= 0) {
      // Gone; a resource that failed to unregister must not keep the loop going.
      if (!registry.empty() && *registry.begin() == first) registry.erase(registry.begin());
    }
  }
}

// Tries the entry points in order of preference and leaves the last attempt's code in result. With
// both available and prefer9On12 false, the order is 9Ex, then 9On12; with true it is reversed.
// Without the 9On12 entry, only 9Ex is tried, whatever the preference.
bool CreateWith(D3DApplication* app, bool prefer9On12, const Direct3DEntryPoints& entries,
                HRESULT* result) {
  auto created = [&](HRESULT hr) {
    *result = hr;
    // A success code without an object counts as a failure, so the next entry point still gets its
    // turn.
    return SUCCEEDED(hr) && app->d3d;
  };
  auto create9Ex = [&] {
    return entries.create9Ex ? entries.create9Ex(D3D_SDK_VERSION, app->d3d.put())
                             : D3DERR_NOTAVAILABLE;
  };
  if (!entries.create9On12Ex) return created(create9Ex());
  if (!prefer9On12 && created(create9Ex())) return true;
  D3D9ON12_ARGS args{};
  args.Enable9On12 = 1;
  if (created(entries.create9On12Ex(D3D_SDK_VERSION, &args, 1, app->d3d.put()))) return true;
  return prefer9On12 && created(create9Ex());
}

}  // namespace

bool CreateDirect3D(bool prefer9On12) {
  return CreateDirect3D(
      prefer9On12,
      Direct3DEntryPoints{&Direct3DCreate9Ex, platform::gfx::FindDirect3DCreate9On12Ex()});
}

bool CreateDirect3D(bool prefer9On12, const Direct3DEntryPoints& entryPoints) {
  // The old application goes first, so pointers to it or its device are invalid after this call,
  // even if the new creation fails.
  if (g_D3DApplication) {
    DestroyD3DApplication(g_D3DApplication);
    g_D3DApplication = nullptr;
  }
  D3DApplication* app = new (std::nothrow) D3DApplication();
  if (!app) return false;
  g_D3DApplication = app;
  HRESULT hr = E_FAIL;
  if (CreateWith(app, prefer9On12, entryPoints, &hr)) return true;
  // hr can hold a success code here when a call succeeded but delivered no object; E_FAIL then
  // keeps the log from reporting success.
  const HRESULT failure = FAILED(hr) ? hr : E_FAIL;
  LogPrintf("%s: %s", "CreateDirect3D", GetErrorText(static_cast<uint32_t>(failure)));
  DestroyD3DApplication(app);
  g_D3DApplication = nullptr;
  return false;
}

void DestroyD3DApplication(D3DApplication* app) {
  if (!app) return;
  // The hook and both cache clears run before the lock is taken and while the device still exists.
  // g_D3DApplication also still points to app if the caller has not cleared it yet.
  RunD3DShutdownHook();
  ClearImageCache();
  // Before the teardown below destroys every texture, kept or not.
  ClearKeptTextures();
  {
    // Resources go before the device they were created on, and the device before the Direct3D
    // object that created it.
    DeviceLockGuard lock(g_DeviceLock);
    DestroyAll(D3DEffectSet());
    DestroyAll(D3DSurfaceSet());
    DestroyAll(D3DPlaneList());
    DestroyAll(D3DTextureSet());
    app->extra.reset();
    app->device.reset();
    app->d3d.reset();
  }
  delete app;
}

namespace D3DApp {

HRESULT CheckDevice(uint32_t adapter, D3DDEVTYPE devType) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->d3d) return E_FAIL;
  app->caps.DeviceType = D3DDEVTYPE{};
  HRESULT hr = app->d3d->GetDeviceCaps(adapter, devType, &app->caps);
  D3DDISPLAYMODE desktop{};
  if (SUCCEEDED(hr)) hr = app->d3d->GetAdapterDisplayMode(adapter, &desktop);
  if (SUCCEEDED(hr)) {
    // This result only decides a flag and is kept out of hr: an adapter without full-screen
    // X8R8G8B8 can still pass. The windowed check below, against the current desktop format,
    // decides the return value.
    if (SUCCEEDED(
            app->d3d->CheckDeviceType(adapter, devType, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, 0))) {
      app->capFlags |= kCapFullscreenX8R8G8B8;
    }
    hr = app->d3d->CheckDeviceType(adapter, devType, desktop.Format, desktop.Format, 1);
    // Recorded before the windowed result is examined, so both fields are set even when that check
    // fails.
    app->adapter = adapter;
    app->devType = devType;
    if (SUCCEEDED(hr)) {
      app->capFlags |= kCapWindowed;
      return hr;
    }
  }
  LogPrintf("%s: %s", "", GetErrorText(static_cast<uint32_t>(hr)));
  return hr;
}

HRESULT SetDevice(D3DPRESENT_PARAMETERS* params, D3DDEVTYPE devType, uint32_t adapter,
                  HWND focusWindow) {
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->d3d) return E_FAIL;
  // Copied because device creation writes its choices back, and those must land in the
  // application's own record rather than in the caller's.
  if (params) app->present = *params;
  // The previous device is let go before anything is checked, so a failure in CheckDevice or
  // creation leaves the application without a device.
  app->device.reset();

  HRESULT hr = CheckDevice(adapter, devType);
  if (SUCCEEDED(hr)) {
    // The comparison is strict: an adapter reporting vertex shader 1.1 gets software vertex
    // processing, while 2.0 with hardware transform and lighting gets hardware processing.
    const bool hardware = (app->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) &&
                          app->caps.VertexShaderVersion > D3DVS_VERSION(1, 1);
    // FPU_PRESERVE keeps Direct3D from lowering the calling thread's floating-point precision,
    // which would change double arithmetic elsewhere. MULTITHREADED makes the device guard its own
    // calls.
    const uint32_t flags =
        (hardware ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) |
        D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
    D3DDISPLAYMODEEX mode = FullscreenMode(app->present);
    // Direct3D expects a null display mode for a windowed device and a filled one for full screen.
    hr = app->d3d->CreateDeviceEx(adapter, devType, focusWindow, flags, &app->present,
                                  app->present.Windowed ? nullptr : &mode, app->device.put());
    if (SUCCEEDED(hr)) {
      app->adapter = adapter;
      // From here on the device exists; a failing identifier or desktop query is logged and
      // returned, but does not remove the device.
      hr = app->d3d->GetAdapterIdentifier(adapter, 0, &app->identifier);
    }
    if (SUCCEEDED(hr)) {
      const D3DADAPTER_IDENTIFIER9& id = app->identifier;
      // The 64-bit version packs four 16-bit parts, highest first: 0x0009000A000B000C is logged as
      // 9.10.11.0012.
      const uint64_t version = static_cast<uint64_t>(id.DriverVersion);
      LogPrintf("Display Driver Name: %s", id.Description);
      LogPrintf("Driver File Name: %s", id.Driver);
      LogPrintf("Driver Version: %d.%02d.%02d.%04d", static_cast<int>((version >> 48) & 0xFFFF),
                static_cast<int>((version >> 32) & 0xFFFF),
                static_cast<int>((version >> 16) & 0xFFFF), static_cast<int>(version & 0xFFFF));
      if (id.WHQLLevel != 0) LogPrintf("WHQL Certified.");
      LogPrintf("Device Type: %s", DeviceTypeName(devType));
      LogPrintf("Behavior: %s", hardware ? "Hardware vp" : "Software vp");
      LogPrintf("Pixel Shader: %d.%d",
                static_cast<int>(D3DSHADER_VERSION_MAJOR(app->caps.PixelShaderVersion)),
                static_cast<int>(D3DSHADER_VERSION_MINOR(app->caps.PixelShaderVersion)));
      LogPrintf("Vertex Shader: %d.%d",
                static_cast<int>(D3DSHADER_VERSION_MAJOR(app->caps.VertexShaderVersion)),
                static_cast<int>(D3DSHADER_VERSION_MINOR(app->caps.VertexShaderVersion)));
      // The device always runs on the OpenGL layer of Direct3D 9; there is no Direct3D 12.
      LogPrintf("Backend: Direct3D %d", 9);
      D3DDISPLAYMODE desktop{};
      hr = app->d3d->GetAdapterDisplayMode(adapter, &desktop);
      if (SUCCEEDED(hr)) {
        int bits = 0;
        D3DFormatName(desktop.Format, &bits);
        // A refresh rate of 0 stands for the adapter's default rather than a real frequency, so
        // the text then omits it.
        if (desktop.RefreshRate != 0) {
          LogPrintf("Desktop: %dx%dx%d(%dHz)", static_cast<int>(desktop.Width),
                    static_cast<int>(desktop.Height), bits, static_cast<int>(desktop.RefreshRate));
        } else {
          LogPrintf("Desktop: %dx%dx%d", static_cast<int>(desktop.Width),
                    static_cast<int>(desktop.Height), bits);
        }
        // Uses the back buffer size from present after creation, when the device has already
        // replaced a zero windowed size with the real one.
        const D3DVIEWPORT9 viewport{
            0, 0, app->present.BackBufferWidth, app->present.BackBufferHeight, 0.0f, 1.0f};
        D3D_SetViewport(&viewport);
        LogDisplayMode();
        return hr;
      }
    }
  }
  LogPrintf("%s: %s", "D3DApp::SetDevice", GetErrorText(static_cast<uint32_t>(hr)));
  return hr;
}

void LogDisplayMode() {
  D3DApplication* app = g_D3DApplication;
  if (!app || !app->device) return;
  const D3DPRESENT_PARAMETERS& present = app->present;
  D3DDISPLAYMODE mode{};
  // Width and height in this message come from the presentation parameters; only the colour depth
  // and refresh rate come from the queried mode. Each query in this function stands alone, so a
  // failed one just omits its message.
  if (SUCCEEDED(app->device->GetDisplayMode(0, &mode))) {
    int bits = 0;
    D3DFormatName(mode.Format, &bits);
    LogPrintf(present.Windowed ? "\r\nChanged windowed mode: %dx%dx%d:%dHz"
                               : "\r\nChanged fullscreen mode: %dx%dx%d:%dHz",
              static_cast<int>(present.BackBufferWidth), static_cast<int>(present.BackBufferHeight),
              bits, static_cast<int>(mode.RefreshRate));
  }
  ComPtr<IDirect3DSurface9> surface;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(app->device->GetRenderTarget(0, surface.put())) &&
      SUCCEEDED(surface->GetDesc(&desc))) {
    LogPrintf("Back Buffer:  %dx%d(%s)", static_cast<int>(desc.Width),
              static_cast<int>(desc.Height), D3DFormatName(desc.Format, nullptr));
  }
  // The depth surface is asked for only when the device was told to create one automatically.
  if (present.EnableAutoDepthStencil &&
      SUCCEEDED(app->device->GetDepthStencilSurface(surface.put())) &&
      SUCCEEDED(surface->GetDesc(&desc))) {
    LogPrintf("Depth Buffer: %dx%d(%s)", static_cast<int>(desc.Width),
              static_cast<int>(desc.Height), D3DFormatName(desc.Format, nullptr));
  }
}

}  // namespace D3DApp
