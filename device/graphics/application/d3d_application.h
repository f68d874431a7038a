#pragma once
// The one process-wide Direct3D application: the Direct3D object, the device, the adapter's
// capabilities and identity, the presentation parameters in force, and the cached camera,
// transforms and viewport with the screen transforms derived from them.
#include <cstdint>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

struct alignas(16) D3DApplication {
  ComPtr<IDirect3D9Ex> d3d;
  ComPtr<IDirect3DDevice9Ex> device;
  ComPtr<IUnknown> extra;  // released before every reset and at teardown
  uint32_t adapter = 0;
  D3DPRESENT_PARAMETERS present{};  // what the device chose is written back here
  D3DDEVTYPE devType{};
  uint32_t capFlags = 0;  // kCapFullscreenX8R8G8B8 | kCapWindowed
  D3DCAPS9 caps{};
  D3DADAPTER_IDENTIFIER9 identifier{};
  float fovY = 0.0f;
  float aspect = 0.0f;
  float zNear = 0.0f;
  float zFar = 0.0f;
  D3DXVECTOR3 eye{};
  D3DXVECTOR3 at{};
  D3DXVECTOR3 up{};
  D3DXMATRIX world{};
  D3DXMATRIX view{};
  D3DXMATRIX projection{};
  D3DVIEWPORT9 viewport{};
  D3DXVECTOR3 lookDir{};
  float unitScale = 0.0f;
  D3DXMATRIX toScreen{};
  D3DXMATRIX viewProj{};
  D3DXMATRIX worldToScreen{};
  bool hasScreenToWorld = false;
  D3DXMATRIX screenToWorld{};

  // Resets the device (`params` null keeps `present`), releasing the registered resources
  // before and rebuilding them after, with the reset callbacks around it. D3DERR_DEVICELOST
  // while the device cannot be reset yet, without touching anything.
  HRESULT Reset(D3DPRESENT_PARAMETERS* params);
};

inline constexpr uint32_t kCapFullscreenX8R8G8B8 = 0x1;
inline constexpr uint32_t kCapWindowed = 0x2;

extern D3DApplication* g_D3DApplication;

// The z of 2D quads drawn by the device layer; sprite, menu and effect code set it around draws.
extern float g_Depth2D;

// The system's Direct3D entry points; create9On12Ex is null where the system has none.
struct Direct3DEntryPoints {
  Direct3DCreate9ExProc create9Ex = nullptr;
  Direct3DCreate9On12ExProc create9On12Ex = nullptr;
};

// (Re)creates g_D3DApplication and its Direct3D object, the 9-on-12 object first when it is
// preferred and offered. False (and no application) on failure.
bool CreateDirect3D(bool prefer9On12);
bool CreateDirect3D(bool prefer9On12, const Direct3DEntryPoints& entryPoints);

// Destroys every registered resource, the device and the Direct3D object, and frees `app`;
// the caller clears g_D3DApplication.
void DestroyD3DApplication(D3DApplication* app);

namespace D3DApp {

// Fills caps and capFlags and records adapter and devType.
HRESULT CheckDevice(uint32_t adapter, D3DDEVTYPE devType);
// Creates the device on `focusWindow` (the main window) for `adapter` (the adapter the display
// settings chose); `params` null keeps `present`.
HRESULT SetDevice(D3DPRESENT_PARAMETERS* params, D3DDEVTYPE devType, uint32_t adapter,
                  HWND focusWindow);
// Logs the display mode, back buffer and depth buffer now in force.
void LogDisplayMode();

// The full-screen display mode that creation and reset ask for with `present`.
inline D3DDISPLAYMODEEX FullscreenMode(const D3DPRESENT_PARAMETERS& present) {
  return D3DDISPLAYMODEEX{sizeof(D3DDISPLAYMODEEX), present.BackBufferWidth,
                          present.BackBufferHeight, present.FullScreen_RefreshRateInHz,
                          present.BackBufferFormat, D3DSCANLINEORDERING_UNKNOWN};
}

}  // namespace D3DApp

void D3D_SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
void D3D_SetViewport(const D3DVIEWPORT9* viewport);
HRESULT D3D_SetPerspective(float fovY, float aspect, float zNear, float zFar);
void D3D_SetView(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
void D3D_UpdateScreenTransform();

// Fills (left, top, right, bottom) of the screen, or the whole back buffer when `rect` is null,
// by drawing two triangles at g_Depth2D. Call between BeginScene and EndScene.
HRESULT D3D_ColorFill(const float* rect, D3DCOLOR color);
HRESULT D3D_ColorFillRect(const platform::win::RECT* rect, D3DCOLOR color);

// Logs the available texture memory and the video memory report.
HRESULT D3D_DispInfo();

// The format's name without "D3DFMT_" and its bits per pixel; "Unknown" and 0 for any other.
const char* D3DFormatName(D3DFORMAT format, int* bitsOut);
