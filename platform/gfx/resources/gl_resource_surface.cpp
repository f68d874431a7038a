/*
 * Locks and unlocks one face and level of a shared storage along two paths. Storage held in memory
 * handles the lock itself; a lockable render target is read from OpenGL into a staging buffer at
 * lock and written back at unlock. The state of that second path lives in the storage, so surfaces
 * over the same storage share one lock: a second LockRect fails until UnlockRect has run, through
 * whichever surface.
 */
#include "platform/gfx/resources/gl_resource_surface.h"

#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/resources/gl_image_transfer.h"

namespace platform::gfx {
namespace {

// The storage's device when it still exists and this is its thread (context made current).
GlDevice* OwningDevice(ResourceStorage& storage) {
  // The link's mutex is held just long enough to copy the pointer, so MakeCurrent runs outside it.
  GlDevice* device = nullptr;
  {
    std::lock_guard<std::mutex> lock(storage.link()->mutex);
    device = storage.link()->device;
  }
  return device && device->MakeCurrent() ? device : nullptr;
}

}  // namespace

HRESULT GlResourceSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = storage_->SurfaceDesc(level_);
  return D3D_OK;
}

HRESULT GlResourceSurface::LockRect(D3DLOCKED_RECT* locked, const platform::win::RECT* rect,
                                    uint32_t flags) {
  if (storage_->inMemory()) return storage_->Lock(face_, level_, locked, rect, flags);
  if (!locked) return D3DERR_INVALIDCALL;
  // Cleared before the checks that follow, so on this path a failed lock leaves a null pointer
  // rather than stale values.
  locked->Pitch = 0;
  locked->pBits = nullptr;
  ResourceStorage& s = *storage_;
  if (s.desc().kind != ResourceKind::kRenderTarget || !s.desc().lockable || s.gpuLocked) {
    return D3DERR_INVALIDCALL;
  }
  platform::win::RECT area{0, 0, static_cast<int32_t>(s.desc().width),
                           static_cast<int32_t>(s.desc().height)};
  if (rect) {
    if (!RectInside(*rect, s.desc().width, s.desc().height)) return D3DERR_INVALIDCALL;
    area = *rect;
  }
  GlDevice* device = OwningDevice(s);
  if (!device || !s.PrepareGl(device->gl())) return D3DERR_INVALIDCALL;
  // Rows are tightly packed: an area 64 pixels wide at 4 bytes each has a pitch of 256. UnlockRect
  // works out the same value again from gpuLockRect.
  const size_t pitch = static_cast<size_t>(area.right - area.left) * s.format().bytesPerPixel;
  std::vector<uint8_t>& buffer = s.gpuLockBuffer();
  // With D3DLOCK_DISCARD the caller gets these zeros instead of the image, and what it leaves
  // unwritten goes back as zeros unless the lock was read-only.
  buffer.assign(pitch * static_cast<size_t>(area.bottom - area.top), 0);
  if (!(flags & D3DLOCK_DISCARD)) {
    ReadGlImage(device->gl(), GlImage{s.glTexture(), GL_TEXTURE_2D, 0}, s.format(), area,
                buffer.data(), pitch);
    // ReadGlImage leaves the read framebuffer unbound, which the state cache can't know.
    device->stateCache().ForgetFramebuffer();
  }
  s.gpuLocked = true;
  s.gpuLockReadOnly = (flags & D3DLOCK_READONLY) != 0;
  s.gpuLockRect = area;
  locked->Pitch = static_cast<int32_t>(pitch);
  locked->pBits = buffer.data();
  return D3D_OK;
}

HRESULT GlResourceSurface::UnlockRect() {
  if (storage_->inMemory()) return storage_->Unlock(face_, level_);
  ResourceStorage& s = *storage_;
  if (!s.gpuLocked) return D3DERR_INVALIDCALL;
  // Cleared before the device is looked up, so the lock ends even when the write-back can't be
  // done.
  s.gpuLocked = false;
  GlDevice* device = OwningDevice(s);
  HRESULT hr = D3D_OK;
  if (!device) {
    hr = D3DERR_INVALIDCALL;
  } else if (!s.gpuLockReadOnly) {
    const platform::win::RECT& area = s.gpuLockRect;
    WriteGlImage(device->gl(), GlImage{s.glTexture(), GL_TEXTURE_2D, 0}, s.format(), area,
                 s.gpuLockBuffer().data(),
                 static_cast<size_t>(area.right - area.left) * s.format().bytesPerPixel);
  }
  // Ends the life of the pointer LockRect gave out; the vector keeps its capacity for the next
  // lock.
  s.gpuLockBuffer().clear();
  return hr;
}

}  // namespace platform::gfx
