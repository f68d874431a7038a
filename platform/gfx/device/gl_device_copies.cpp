/*
 * Carries out Direct3D 9's surface and texture copies and its colour fill. Surface arguments are
 * first resolved to a SurfaceRef and textures to their ResourceStorage, then checked for pool,
 * format and bounds; a refused call returns D3DERR_INVALIDCALL. After that the work takes one of
 * two paths: images kept in memory are changed with memcpy under their storage's mutex and marked
 * dirty, while OpenGL images need the context current and are written, read, blitted or cleared
 * through it. Paths that bind framebuffers directly make the state cache forget what it knew, and
 * storages changed on the OpenGL side are told through ContentChanged.
 */
#include <cstring>
#include <mutex>

#include "platform/gfx/device/draw_counters.h"
#include "platform/gfx/device/gl_device.h"
#include "platform/gfx/resources/gl_texture.h"
#include "platform/gfx/resources/pixel_conversion.h"
#include "platform/gfx/resources/surface_ref.h"

namespace platform::gfx {
namespace {

using Image = ResourceStorage::Image;

// Right and bottom are exclusive, so a 64x32 image gives {0, 0, 64, 32}.
platform::win::RECT Whole(const Image& image) {
  return platform::win::RECT{0, 0, static_cast<int32_t>(image.width),
                             static_cast<int32_t>(image.height)};
}

// Block-compressed rectangles start on the 4x4 grid and end on it or at the image's edge.
bool OnBlockGrid(const FormatInfo& format, const platform::win::RECT& rect, uint32_t width,
                 uint32_t height) {
  // Uncompressed formats accept any rectangle here; whether it lies inside the image is for the
  // caller to check.
  if (!format.compressed()) return true;
  // A last block may be only partly covered by the image, hence the exception for the edge. In an
  // image 10 wide, right ends of 4, 8 and 10 pass and 9 fails.
  auto ends = [](int32_t value, uint32_t edge) {
    return value % 4 == 0 || static_cast<uint32_t>(value) == edge;
  };
  return rect.left % 4 == 0 && rect.top % 4 == 0 && ends(rect.right, width) &&
         ends(rect.bottom, height);
}

// Byte offset of the top-left corner of `rect` and the bytes and rows it spans.
struct RectBytes {
  // Counted from the start of the image's bytes.
  size_t offset;
  size_t rowBytes;
  // Pixel rows, or rows of 4x4 blocks for compressed formats; either way one row is one step of
  // the pitch.
  size_t rows;
};
// The coordinates are cast to size_t, so the rectangle must already be known to be ordered and not
// negative. Compressed rectangles must have passed OnBlockGrid, since left and top are divided
// without a remainder check.
RectBytes BytesOf(const FormatInfo& format, const Image& image, const platform::win::RECT& rect) {
  if (format.compressed()) {
    // Left and top divide exactly, while right and bottom round up to take in a partial block at
    // the edge. With 8-byte blocks, {4, 4, 10, 8} spans block columns 1 to 3 and block row 1: the
    // offset is one pitch plus 8, with 16 bytes in a single row.
    const size_t left = static_cast<size_t>(rect.left) / 4;
    const size_t top = static_cast<size_t>(rect.top) / 4;
    const size_t right = (static_cast<size_t>(rect.right) + 3) / 4;
    const size_t bottom = (static_cast<size_t>(rect.bottom) + 3) / 4;
    return RectBytes{top * image.layout.pitch + left * format.blockBytes,
                     (right - left) * format.blockBytes, bottom - top};
  }
  // With 4 bytes per pixel, {2, 3, 6, 5} starts at three pitches plus 8 bytes and spans 16 bytes
  // in each of 2 rows.
  return RectBytes{static_cast<size_t>(rect.top) * image.layout.pitch +
                       static_cast<size_t>(rect.left) * format.bytesPerPixel,
                   static_cast<size_t>(rect.right - rect.left) * format.bytesPerPixel,
                   static_cast<size_t>(rect.bottom - rect.top)};
}

// Same-format copy between memory images; `to` is the destination's top-left corner.
void CopyInMemory(const FormatInfo& format, const Image& from, const platform::win::RECT& rect,
                  ResourceStorage& toStorage, Image& to, platform::win::POINT at) {
  // The caller holds both storages' mutexes and has checked that the rectangle fits both images,
  // so nothing is clipped here.
  const platform::win::RECT target{at.x, at.y, at.x + (rect.right - rect.left),
                                   at.y + (rect.bottom - rect.top)};
  const RectBytes source = BytesOf(format, from, rect);
  const RectBytes dest = BytesOf(format, to, target);
  // Row count and row length come from the source and only the offset from the destination. Each
  // side advances by its own pitch, because the two images can differ in width.
  for (size_t row = 0; row < source.rows; ++row) {
    std::memcpy(to.bytes.data() + dest.offset + row * to.layout.pitch,
                from.bytes.data() + source.offset + row * from.layout.pitch, source.rowBytes);
  }
  // Only the rectangle that was written is reported, in destination coordinates.
  toStorage.MarkDirty(to, target);
}

// Locks two storages' memory copies together without deadlocking against another pair.
class PairLock {
 public:
  // The two storages must be different objects, as locking one std::mutex twice in a scoped_lock
  // is undefined. UpdateTexture refuses equal storages, and UpdateSurface asks for two different
  // pools.
  PairLock(ResourceStorage& a, ResourceStorage& b) : lock_(a.mutex(), b.mutex()) {}

 private:
  std::scoped_lock<std::mutex, std::mutex> lock_;
};

// Encodes the colour once, as one pixel or one whole block, and repeats those bytes over the
// rectangle. The caller has checked that the rectangle lies inside the surface.
HRESULT FillInMemory(ResourceStorage& storage, uint32_t face, uint32_t level,
                     const platform::win::RECT& rect, D3DCOLOR color) {
  const FormatInfo& format = storage.format();
  // Room for one unit of the format, so neither blockBytes nor bytesPerPixel may exceed 16 here.
  uint8_t value[16] = {};
  // A format that cannot take the colour is refused before the mutex is taken and before a byte is
  // changed.
  if (!EncodeColor(format, color, value)) return D3DERR_INVALIDCALL;
  std::lock_guard<std::mutex> lock(storage.mutex());
  Image& image = storage.image(face, level);
  if (image.locked || !OnBlockGrid(format, rect, image.width, image.height)) {
    return D3DERR_INVALIDCALL;
  }
  const RectBytes bytes = BytesOf(format, image, rect);
  // The span of a row is a whole number of these units, so the inner loop ends exactly at the end
  // of the rectangle.
  const size_t unit = format.compressed() ? format.blockBytes : format.bytesPerPixel;
  for (size_t row = 0; row < bytes.rows; ++row) {
    uint8_t* out = image.bytes.data() + bytes.offset + row * image.layout.pitch;
    for (size_t x = 0; x < bytes.rowBytes; x += unit) std::memcpy(out + x, value, unit);
  }
  storage.MarkDirty(image, rect);
  return D3D_OK;
}

// A null storage counts as not linked, which lets callers test this first and dereference the
// storage afterwards. The links are compared by identity, so a resource belonging to another
// device's link is refused.
bool LinkedTo(ResourceStorage* storage, const std::shared_ptr<DeviceLink>& link) {
  return storage && storage->link() == link;
}

}  // namespace

// System memory to the default pool, same format, no stretching. Memory-to-memory copies work
// on any thread; copies into render targets need the device's thread.
HRESULT GlDevice::UpdateSurface(IDirect3DSurface9* source, const platform::win::RECT* sourceRect,
                                IDirect3DSurface9* dest, const platform::win::POINT* destPoint) {
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  const SurfaceRef from = ResolveSurface(source, this, targets_->link.get());
  const SurfaceRef to = ResolveSurface(dest, this, targets_->link.get());
  // validity is tested first, because the later conditions read the descriptions. Equal formats
  // are what allow the bytes to be moved without conversion.
  if (!from.valid() || !to.valid() || !from.inMemory() || from.desc.Pool != D3DPOOL_SYSTEMMEM ||
      to.desc.Pool != D3DPOOL_DEFAULT || to.depthStencil() || from.desc.Format != to.desc.Format) {
    return D3DERR_INVALIDCALL;
  }
  const FormatInfo& format = *from.format;
  const platform::win::RECT rect = sourceRect ? *sourceRect : from.whole();
  const platform::win::POINT at = destPoint ? *destPoint : platform::win::POINT{0, 0};
  if (!RectInside(rect, from.desc.Width, from.desc.Height)) return D3DERR_INVALIDCALL;
  const platform::win::RECT target{at.x, at.y, at.x + (rect.right - rect.left),
                                   at.y + (rect.bottom - rect.top)};
  // Each rectangle is tested against its own surface, since the edge of one need not be an edge of
  // the other. A compressed piece from x = 8 to 10 is fine in a source 10 wide, but placed at x =
  // 8 in a destination 16 wide it ends inside a block and is refused.
  if (!RectInside(target, to.desc.Width, to.desc.Height) ||
      !OnBlockGrid(format, rect, from.desc.Width, from.desc.Height) ||
      !OnBlockGrid(format, target, to.desc.Width, to.desc.Height)) {
    return D3DERR_INVALIDCALL;
  }
  // This branch comes before MakeCurrent and touches no OpenGL state, which is what frees it from
  // the device's thread.
  if (to.inMemory()) {
    PairLock lock(*from.storage, *to.storage);
    const Image& fromImage = from.storage->image(from.face, from.level);
    Image& toImage = to.storage->image(to.face, to.level);
    // An image the application has locked is neither read nor written. Both flags are read while
    // both mutexes are held.
    if (fromImage.locked || toImage.locked) return D3DERR_INVALIDCALL;
    CopyInMemory(format, fromImage, rect, *to.storage, toImage, at);
    return D3D_OK;
  }
  const GlApi& gl = context_->gl();
  GlImage image;
  // The order matters: ColorImageOf is handed the OpenGL functions, so the context must be current
  // before it runs.
  if (!context_->MakeCurrent() || format.compressed() || !ColorImageOf(gl, *swapChain_, to, &image)) {
    return D3DERR_INVALIDCALL;
  }
  // Held through the upload, because WriteGlImage reads straight from the image's bytes.
  std::lock_guard<std::mutex> lock(from.storage->mutex());
  const Image& fromImage = from.storage->image(from.face, from.level);
  if (fromImage.locked) return D3DERR_INVALIDCALL;
  const RectBytes bytes = BytesOf(format, fromImage, rect);
  // The pointer already stands at the rectangle's first byte, so the pitch alone leads from row to
  // row.
  WriteGlImage(gl, image, format, target, fromImage.bytes.data() + bytes.offset,
               fromImage.layout.pitch);
  // A destination without a storage has nobody to notify.
  if (to.storage) to.storage->ContentChanged();
  return D3D_OK;
}

// A system-memory texture into a default-pool one of the same type and format, level by level:
// the destination's top level takes the source level of its size.
HRESULT GlDevice::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  ResourceStorage* from = StorageOf(source);
  ResourceStorage* to = StorageOf(dest);
  // The LinkedTo tests also rule out null, so they have to stand before the descriptions are read.
  if (!LinkedTo(from, targets_->link) || !LinkedTo(to, targets_->link) || from == to ||
      from->desc().pool != D3DPOOL_SYSTEMMEM || to->desc().pool != D3DPOOL_DEFAULT ||
      from->desc().kind != to->desc().kind || from->desc().format != to->desc().format) {
    return D3DERR_INVALIDCALL;
  }
  // Searches for the source level with the size of the destination's top level. A 256x256 source
  // with 9 levels and a 64x64 destination give first = 2, which leaves 7 source levels to copy
  // from.
  uint32_t first = 0;
  while (first < from->desc().levels && (from->LevelWidth(first) != to->desc().width ||
                                         from->LevelHeight(first) != to->desc().height)) {
    ++first;
  }
  const uint32_t levels = to->desc().levels;
  // Reaching the level count means that no level matched. Otherwise the source must still have a
  // level for each one of the destination; surplus smaller levels are ignored.
  if (first >= from->desc().levels || from->desc().levels - first < levels) {
    return D3DERR_INVALIDCALL;
  }
  const FormatInfo& format = from->format();
  if (to->inMemory()) {
    PairLock lock(*from, *to);
    // One locked image anywhere in either texture refuses the whole update, before the first level
    // is copied.
    if (from->anyLocked() || to->anyLocked()) return D3DERR_INVALIDCALL;
    for (uint32_t face = 0; face < from->faces(); ++face) {
      for (uint32_t level = 0; level < levels; ++level) {
        const Image& fromImage = from->image(face, first + level);
        Image& toImage = to->image(face, level);
        // Source levels are shifted by `first`, so each pair has the same size and the whole image
        // can go to the corner.
        CopyInMemory(format, fromImage, Whole(fromImage), *to, toImage, {0, 0});
      }
    }
  } else {
    // PrepareGl comes last because it needs a current context, and it must succeed before
    // glTexture() is used below.
    if (!context_->MakeCurrent() || format.compressed() || !to->PrepareGl(context_->gl())) {
      return D3DERR_INVALIDCALL;
    }
    // Only the source is locked, as the destination's levels are written in OpenGL and not in its
    // memory images.
    std::lock_guard<std::mutex> lock(from->mutex());
    if (from->anyLocked()) return D3DERR_INVALIDCALL;
    for (uint32_t face = 0; face < from->faces(); ++face) {
      for (uint32_t level = 0; level < levels; ++level) {
        const Image& fromImage = from->image(face, first + level);
        WriteGlImage(context_->gl(),
                     GlImage{to->glTexture(), to->FaceTarget(face), static_cast<GLint>(level)},
                     format, Whole(fromImage), fromImage.bytes.data(), fromImage.layout.pitch);
      }
    }
    // Told once, after the last level of the last face is written.
    to->ContentChanged();
  }
  // Has to follow the copy, so that the smaller levels are made from the new contents.
  if (to->desc().usage & D3DUSAGE_AUTOGENMIPMAP) to->RegenerateMips();
  return D3D_OK;
}

// A render target (or the back buffer) into a system-memory surface of the same size and format.
HRESULT GlDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  const SurfaceRef from = ResolveSurface(renderTarget, this, targets_->link.get());
  const SurfaceRef to = ResolveSurface(dest, this, targets_->link.get());
  // Equal sizes and formats mean the read needs neither scaling nor a rectangle.
  if (!context_->MakeCurrent() || !from.valid() || !to.valid() || !from.colorTarget() ||
      !to.inMemory() || to.desc.Pool != D3DPOOL_SYSTEMMEM || from.desc.Format != to.desc.Format ||
      from.desc.Width != to.desc.Width || from.desc.Height != to.desc.Height) {
    return D3DERR_INVALIDCALL;
  }
  const GlApi& gl = context_->gl();
  GlImage image;
  if (!ColorImageOf(gl, *swapChain_, from, &image)) return D3DERR_INVALIDCALL;
  // The pixels are read directly into the image's bytes, so the mutex is held until they are there
  // and marked dirty.
  std::lock_guard<std::mutex> lock(to.storage->mutex());
  Image& toImage = to.storage->image(to.face, to.level);
  if (toImage.locked) return D3DERR_INVALIDCALL;
  ReadGlImage(gl, image, *from.format, from.whole(), toImage.bytes.data(), toImage.layout.pitch);
  // ReadGlImage works on OpenGL directly and not through the cache, so the cached framebuffer
  // binding can no longer be relied on.
  cache_->ForgetFramebuffer();
  to.storage->MarkDirty(toImage, Whole(toImage));
  return D3D_OK;
}

// Between render targets, render-target textures and default-pool offscreen plain surfaces, as
// Direct3D allows: a plain surface goes anywhere, a render target only to render targets, and
// between plain surfaces only without stretching or format change.
HRESULT GlDevice::StretchRect(IDirect3DSurface9* source, const platform::win::RECT* sourceRect,
                              IDirect3DSurface9* dest, const platform::win::RECT* destRect,
                              D3DTEXTUREFILTERTYPE filter) {
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  const SurfaceRef from = ResolveSurface(source, this, targets_->link.get());
  const SurfaceRef to = ResolveSurface(dest, this, targets_->link.get());
  // A surface cannot be copied onto itself, even between separate rectangles.
  if (!context_->MakeCurrent() || !from.valid() || !to.valid() || from == to ||
      (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR)) {
    return D3DERR_INVALIDCALL;
  }
  auto plainDefault = [](const SurfaceRef& ref) {
    return ref.plainSurface() && ref.desc.Pool == D3DPOOL_DEFAULT;
  };
  if (!(from.colorTarget() || plainDefault(from)) || !(to.colorTarget() || plainDefault(to))) {
    return D3DERR_INVALIDCALL;
  }
  const platform::win::RECT fromRect = sourceRect ? *sourceRect : from.whole();
  const platform::win::RECT toRect = destRect ? *destRect : to.whole();
  if (!RectInside(fromRect, from.desc.Width, from.desc.Height) ||
      !RectInside(toRect, to.desc.Width, to.desc.Height)) {
    return D3DERR_INVALIDCALL;
  }
  // A plain destination is served entirely from memory, which is why size, format and block grid
  // must match exactly: CopyInMemory can neither scale nor convert.
  if (plainDefault(to)) {
    const bool sameSize = fromRect.right - fromRect.left == toRect.right - toRect.left &&
                          fromRect.bottom - fromRect.top == toRect.bottom - toRect.top;
    if (!plainDefault(from) || from.desc.Format != to.desc.Format || !sameSize ||
        !OnBlockGrid(*from.format, fromRect, from.desc.Width, from.desc.Height) ||
        !OnBlockGrid(*to.format, toRect, to.desc.Width, to.desc.Height)) {
      return D3DERR_INVALIDCALL;
    }
    // Plain surfaces are addressed as face 0, level 0.
    PairLock lock(*from.storage, *to.storage);
    const Image& fromImage = from.storage->image(0, 0);
    Image& toImage = to.storage->image(0, 0);
    if (fromImage.locked || toImage.locked) return D3DERR_INVALIDCALL;
    CopyInMemory(*from.format, fromImage, fromRect, *to.storage, toImage,
                 {toRect.left, toRect.top});
    return D3D_OK;
  }
  // Plain surfaces whose channels OpenGL would see rearranged cannot be copied channel by channel.
  const Sampling sampling = from.format->sampling;
  if (sampling != Sampling::kRgba && sampling != Sampling::kRgbOpaque) return D3DERR_INVALIDCALL;
  // A plain source headed for a render target must not be locked. The mutex is given up at the end
  // of this block, before ColorImageOf works on the same surface.
  if (from.inMemory()) {
    std::lock_guard<std::mutex> lock(from.storage->mutex());
    if (from.storage->image(0, 0).locked) return D3DERR_INVALIDCALL;
  }
  const GlApi& gl = context_->gl();
  GlImage fromImage;
  GlImage toImage;
  if (!ColorImageOf(gl, *swapChain_, from, &fromImage) ||
      !ColorImageOf(gl, *swapChain_, to, &toImage)) {
    return D3DERR_INVALIDCALL;
  }
  // A framebuffer is looked up by the texture, target and level it shows, so source and
  // destination each get their own.
  FramebufferKey readKey;
  readKey.colorTexture = fromImage.texture;
  readKey.colorTarget = fromImage.target;
  readKey.colorLevel = fromImage.level;
  FramebufferKey drawKey;
  drawKey.colorTexture = toImage.texture;
  drawKey.colorTarget = toImage.target;
  drawKey.colorLevel = toImage.level;
  const GLuint readFramebuffer = targets_->framebuffers.Get(gl, readKey);
  const GLuint drawFramebuffer = targets_->framebuffers.Get(gl, drawKey);
  // The framebuffers are bound below without the cache's knowledge. Forgetting before the failure
  // check covers that exit as well.
  cache_->ForgetAll();
  if (!readFramebuffer || !drawFramebuffer) return D3DERR_INVALIDCALL;
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
  gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  // OpenGL clips a blit to the scissor rectangle, so one left on by an earlier draw would cut off
  // part of the copy.
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // OpenGL takes both corners of each rectangle, not a width and height, and scales when the sizes
  // differ. D3DTEXF_NONE and D3DTEXF_POINT both become GL_NEAREST.
  gl.BlitFramebuffer(fromRect.left, fromRect.top, fromRect.right, fromRect.bottom, toRect.left,
                     toRect.top, toRect.right, toRect.bottom, GL_COLOR_BUFFER_BIT,
                     filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (to.storage) to.storage->ContentChanged();
  return D3D_OK;
}

// Default-pool surfaces: render targets (the back buffer, render-target surfaces and texture
// levels), offscreen plain surfaces and levels of plain textures. Those kept in memory are
// filled on any thread.
HRESULT GlDevice::ColorFill(IDirect3DSurface9* surface, const platform::win::RECT* rect,
                            D3DCOLOR color) {
  const CountedDeviceTime timed(&DrawCounters::deviceNanoseconds, &DrawCounters::deviceThreadNanoseconds);
  const SurfaceRef ref = ResolveSurface(surface, this, targets_->link.get());
  if (!ref.valid() || ref.depthStencil() || ref.desc.Pool != D3DPOOL_DEFAULT) {
    return D3DERR_INVALIDCALL;
  }
  const platform::win::RECT area = rect ? *rect : ref.whole();
  if (!RectInside(area, ref.desc.Width, ref.desc.Height)) return D3DERR_INVALIDCALL;
  // Settled before the context is touched; a surface in memory needs only the device link to be
  // alive.
  if (ref.inMemory()) {
    if (!targets_->link->alive()) return D3DERR_INVALIDCALL;
    return FillInMemory(*ref.storage, ref.face, ref.level, area, color);
  }
  const GlApi& gl = context_->gl();
  GlImage image;
  if (!context_->MakeCurrent() || !ColorImageOf(gl, *swapChain_, ref, &image)) {
    return D3DERR_INVALIDCALL;
  }
  FramebufferKey key;
  key.colorTexture = image.texture;
  key.colorTarget = image.target;
  key.colorLevel = image.level;
  const GLuint framebuffer = targets_->framebuffers.Get(gl, key);
  // As in StretchRect, this precedes the failure return and the direct state changes below.
  cache_->ForgetAll();
  if (!framebuffer) return D3DERR_INVALIDCALL;
  // Maps a byte to the range 0 to 1: 0x80 gives 128 / 255, about 0.502.
  auto channel = [&](int shift) { return static_cast<float>((color >> shift) & 0xFF) / 255.0f; };
  gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // glClear fills the whole attachment unless the scissor test bounds it, so the scissor carries
  // the rectangle. An area of {10, 20, 30, 50} becomes origin (10, 20) and size 20 by 30.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
  // glClear obeys the colour mask, and an earlier draw may have left channels switched off.
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // D3DCOLOR keeps alpha in the top byte, then red, green and blue, while OpenGL wants red, green,
  // blue, alpha.
  gl.ClearColor(channel(16), channel(8), channel(0), channel(24));
  gl.Clear(GL_COLOR_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (ref.storage) ref.storage->ContentChanged();
  return D3D_OK;
}

}  // namespace platform::gfx
