#pragma once
// The device state the menu drawing needs, set for a scope and put back in reverse order: the
// sampler filter, the 2D draw state, and the clip rectangle (scissor, or the viewport on a device
// without scissor test). A value that could not be read is not written back.
#include <array>
#include <cstdint>

#include "platform/gfx/d3d9/buffer.h"
#include "platform/gfx/d3d9/d3d9_states.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/d3d9/texture.h"
#include "platform/gfx/d3d9/unknown.h"
#include "platform/win/types.h"

namespace menu2 {

class CFilterGuard {
 public:
  explicit CFilterGuard(uint32_t filter);
  ~CFilterGuard() { Restore(); }
  CFilterGuard(const CFilterGuard&) = delete;
  CFilterGuard& operator=(const CFilterGuard&) = delete;
  void Restore();

 private:
  uint32_t min_ = 0, mag_ = 0;
  bool min_ok_ = false, mag_ok_ = false;
};

class CDrawStateGuard {
 public:
  explicit CDrawStateGuard(bool linear_filter);
  ~CDrawStateGuard();
  CDrawStateGuard(const CDrawStateGuard&) = delete;
  CDrawStateGuard& operator=(const CDrawStateGuard&) = delete;

  struct SEntry {
    D3DRENDERSTATETYPE state;
    uint32_t value;
  };
  // The render states set, in order (entries 1 to 21).
  static const std::array<SEntry, 21>& RenderStates();

 private:
  std::array<uint32_t, 21> saved_{};
  std::array<bool, 21> ok_{};
  uint32_t address_u_ = 0, address_v_ = 0;
  bool address_u_ok_ = false, address_v_ok_ = false;
  CFilterGuard filter_;
  ComPtr<IDirect3DVertexBuffer9> stream_;
  uint32_t stream_offset_ = 0, stream_stride_ = 0;
  bool stream_ok_ = false;
  ComPtr<IDirect3DIndexBuffer9> indices_;
  bool indices_ok_ = false;
  ComPtr<IDirect3DBaseTexture9> texture_;
  bool texture_ok_ = false;
  uint32_t fvf_ = 0;
  bool fvf_ok_ = false;
  uint32_t mip_levels_ = 1;
};

class CClipGuard {
 public:
  explicit CClipGuard(const platform::win::RECT* r);
  ~CClipGuard();
  CClipGuard(const CClipGuard&) = delete;
  CClipGuard& operator=(const CClipGuard&) = delete;

  void Apply();
  void Reset(const platform::win::RECT* r);
  void RestoreScissor();
  void RestoreViewport();

  bool ScissorApplied() const { return scissor_applied_ || scissor_state_applied_; }
  bool ViewportApplied() const { return viewport_applied_; }

 private:
  void ApplyNow();

  uint32_t saved_scissor_test_ = 0;
  bool scissor_test_ok_ = false;
  bool scissor_applied_ = false;
  platform::win::RECT saved_rect_{};
  bool rect_ok_ = false;
  bool scissor_state_applied_ = false;
  D3DVIEWPORT9 saved_viewport_{};
  bool viewport_ok_ = false;
  bool viewport_applied_ = false;
  const platform::win::RECT* clip_ = nullptr;
  int pending_ = -1;
  bool scissor_supported_ = false;
};

// True when the device reports scissor test among its raster capabilities.
bool DeviceHasScissorTest();

}  // namespace menu2
