#pragma once
// The Direct3D-9Ex-shaped object: the adapters (one per display), their modes, capabilities and
// identity, and device creation.
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/device.h"
#include "platform/gfx/d3d9/unknown.h"

class IDirect3D9Ex : public IUnknown {
 public:
  virtual uint32_t GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                       D3DADAPTER_IDENTIFIER9* identifier) = 0;
  // Full-screen modes of `format`, in ascending order of width, height and refresh rate.
  virtual uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) = 0;
  virtual HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index,
                                   D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, int32_t windowed) = 0;
  virtual HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
  // D3D_OK when a resource of `type` with `usage` can be made in `checkFormat` on a device whose
  // back buffer is `adapterFormat`; D3DERR_NOTAVAILABLE otherwise.
  virtual HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                    uint32_t usage, D3DRESOURCETYPE resourceType,
                                    D3DFORMAT checkFormat) = 0;
  // `fullscreenMode` must be given exactly when `params` asks for full screen.
  virtual HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow,
                                 uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                 D3DDISPLAYMODEEX* fullscreenMode, IDirect3DDevice9Ex** device) = 0;
};

struct D3D9ON12_ARGS {
  int32_t Enable9On12;
  IUnknown* pD3D12Device;
  IUnknown* ppD3D12Queues[2];
  uint32_t NumQueues;
  uint32_t NodeMask;
};

using Direct3DCreate9ExProc = HRESULT (*)(uint32_t sdkVersion, IDirect3D9Ex** object);
using Direct3DCreate9On12ExProc = HRESULT (*)(uint32_t sdkVersion, D3D9ON12_ARGS* args,
                                              uint32_t argCount, IDirect3D9Ex** object);

// Creates the object on OpenGL 3.3 core; D3DERR_NOTAVAILABLE when no display or no such context
// can be had.
HRESULT Direct3DCreate9Ex(uint32_t sdkVersion, IDirect3D9Ex** object);

namespace platform::gfx {

// The 9-on-12 entry point of the system's Direct3D library; there is none here, so null.
Direct3DCreate9On12ExProc FindDirect3DCreate9On12Ex();

}  // namespace platform::gfx
