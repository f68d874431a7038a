#pragma once
// A registered, reference-counted stand-alone device surface (render target, depth-stencil or
// offscreen plain surface). Its creator fills the description and makes the device surface;
// the device reset releases a default-pool surface and makes it again from that description.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "device/graphics/application/d3d_resource_registry.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/surface.h"
#include "platform/gfx/d3d9/unknown.h"

class D3DSurface final : public D3DDeviceResource {
 public:
  // Registers itself in the surface set with a count of 1.
  D3DSurface();
  ~D3DSurface();
  D3DSurface(const D3DSurface&) = delete;
  D3DSurface& operator=(const D3DSurface&) = delete;

  void AddRef() { ++refCount; }
  // Drops one reference; at 0 the surface is destroyed. Returns the count left.
  int Release();

  // D3DDeviceResource
  void ReleaseForReset() override;
  HRESULT RestoreAfterReset() override;
  int DropReference() override { return Release(); }

  std::atomic<int32_t> refCount{1};
  std::optional<std::string> name;
  ComPtr<IDirect3DSurface9> surface;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  D3DMULTISAMPLE_TYPE multiSampleType = D3DMULTISAMPLE_NONE;
  uint32_t multiSampleQuality = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t lockable = -1;  // -1: not a render target
  int32_t discard = -1;   // -1: not a depth-stencil surface
};
