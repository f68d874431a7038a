/*
 * Declares the object a program asks about displays, formats and capabilities before it creates a
 * device. Create is the only way to make one, and it fills the probe result and the adapter list
 * before handing the object out. The queries then read those two members without refreshing them.
 */
#pragma once
// The Direct3D object on OpenGL: one adapter per SDL display, read when the object is made.
#include <vector>

#include "platform/gfx/d3d9/direct3d.h"
#include "platform/gfx/device/display_modes.h"
#include "platform/gfx/gl/gl_probe.h"

namespace platform::gfx {

class GlDirect3D final : public IDirect3D9Ex {
 public:
  // On success the caller owns one reference. On failure `*object` is null, provided `object`
  // itself is not.
  static HRESULT Create(IDirect3D9Ex** object);

  uint32_t GetAdapterCount() override;
  HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                               D3DADAPTER_IDENTIFIER9* identifier) override;
  uint32_t GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) override;
  HRESULT EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t index,
                           D3DDISPLAYMODE* mode) override;
  HRESULT GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) override;
  HRESULT CheckDeviceType(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                          D3DFORMAT backBufferFormat, int32_t windowed) override;
  HRESULT GetDeviceCaps(uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            uint32_t usage, D3DRESOURCETYPE resourceType,
                            D3DFORMAT checkFormat) override;
  HRESULT CreateDeviceEx(uint32_t adapter, D3DDEVTYPE type, HWND focusWindow,
                         uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params,
                         D3DDISPLAYMODEEX* fullscreenMode, IDirect3DDevice9Ex** device) override;

  // Null for an adapter number out of range.
  const AdapterModes* Adapter(uint32_t adapter) const;

 private:
  // Private because a bare object has no adapters and no probe result; Create fills both in.
  GlDirect3D() = default;
  ~GlDirect3D() override = default;

  GlProbe probe_;
  // Indexed by adapter number. Adapter() returns pointers into this vector, so it must not grow or
  // shrink once the object is in use.
  std::vector<AdapterModes> adapters_;
};

}  // namespace platform::gfx
