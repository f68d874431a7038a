/*
 * Gives the swap chain's surfaces their description and a lock that works through a CPU copy.
 * LockRect fills the copy from the device's back buffer, and UnlockRect writes it back unless the
 * lock was read-only. Both need the device pointer, which Detach clears.
 */
#include "platform/gfx/resources/gl_surface.h"

#include "platform/gfx/resources/format_table.h"
#include "platform/gfx/device/gl_device.h"

namespace platform::gfx {

GlSurface::GlSurface(GlDevice* device, const D3DSURFACE_DESC& desc, bool lockable)
    : device_(device), desc_(desc), lockable_(lockable) {}

// Release returns the count left after it, so pairing it with AddRef reads the count without
// changing it. Another thread may change it right after.
uint32_t GlSurface::References() {
  AddRef();
  return Release();
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT* locked, const platform::win::RECT* rect,
                            uint32_t flags) {
  if (!locked) return D3DERR_INVALIDCALL;
  locked->Pitch = 0;
  locked->pBits = nullptr;
  const FormatInfo* format = FindFormat(desc_.Format);
  // Depth-stencil surfaces are refused even if made lockable, and a second lock is refused until
  // the first is undone.
  if (!device_ || !lockable_ || locked_ || !format || (desc_.Usage & D3DUSAGE_DEPTHSTENCIL)) {
    return D3DERR_INVALIDCALL;
  }
  platform::win::RECT area{0, 0, static_cast<int32_t>(desc_.Width),
                           static_cast<int32_t>(desc_.Height)};
  if (rect) {
    // Empty and inverted rectangles fail as well, so the copy below has at least one pixel.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > area.right || rect->bottom > area.bottom) {
      return D3DERR_INVALIDCALL;
    }
    area = *rect;
  }
  const size_t pitch = static_cast<size_t>(area.right - area.left) * format->bytesPerPixel;
  pixels_.assign(pitch * static_cast<size_t>(area.bottom - area.top), 0);
  if (!(flags & D3DLOCK_DISCARD)) {
    // No pitch is passed, so the copy is tightly packed: 20 pixels of 4 bytes make 80-byte rows. A
    // failure here returns before `locked_` is set, so the surface can be locked again.
    const HRESULT hr = device_->ReadBackBuffer(area, pixels_.data());
    if (FAILED(hr)) return hr;
  }
  locked->Pitch = static_cast<int32_t>(pitch);
  locked->pBits = pixels_.data();
  locked_ = true;
  readOnly_ = (flags & D3DLOCK_READONLY) != 0;
  lockRect_ = area;
  return D3D_OK;
}

HRESULT GlSurface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  // Cleared first, so a surface whose device went away during the lock still ends up unlocked,
  // though the call reports failure.
  locked_ = false;
  HRESULT hr = D3D_OK;
  if (!device_) {
    hr = D3DERR_INVALIDCALL;
  } else if (!readOnly_) {
    hr = device_->WriteBackBuffer(lockRect_, pixels_.data());
  }
  pixels_.clear();
  return hr;
}

}  // namespace platform::gfx
