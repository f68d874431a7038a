#pragma once
// The surfaces of the device's swap chain: the back buffer and the automatic depth-stencil
// buffer. They stay valid objects after their device is gone; every call then fails.
#include <vector>

#include "platform/gfx/d3d9/surface.h"

namespace platform::gfx {

class GlDevice;

class GlSurface final : public IDirect3DSurface9 {
 public:
  GlSurface(GlDevice* device, const D3DSURFACE_DESC& desc, bool lockable);

  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const platform::win::RECT* rect,
                   uint32_t flags) override;
  HRESULT UnlockRect() override;

  void Detach() { device_ = nullptr; }
  GlDevice* device() const { return device_; }
  // The references held now, the device's own included.
  uint32_t References();

 private:
  ~GlSurface() override = default;

  GlDevice* device_;
  D3DSURFACE_DESC desc_;
  bool lockable_;
  bool locked_ = false;
  bool readOnly_ = false;
  platform::win::RECT lockRect_{};
  std::vector<uint8_t> pixels_;
};

}  // namespace platform::gfx
