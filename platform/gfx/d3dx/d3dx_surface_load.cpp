/*
 * Loads pixels into a surface from an image file in memory, from another surface or from raw
 * memory. Each of the three entry points describes its source as a PixelMemory and ends in
 * LoadSurfacePixels, which checks the arguments, locks the target rectangle and then either copies
 * rows or goes through the BGRA working form. The decoding steps keep the reason of a failure in a
 * string per thread and empty it on success.
 */
#include <cstring>
#include <span>

#include "platform/gfx/d3dx/d3dx_load.h"
#include "platform/image/pixel_format.h"

namespace platform::gfx {
namespace {

using platform::image::PixelFormat;
using platform::win::RECT;

// One string per thread, so a failure on one thread does not replace the reason another is about
// to read.
thread_local std::string lastImageError;

// Right and bottom are exclusive, so they may equal the size; empty and reversed rectangles are
// refused. The signed tests come first, so right and bottom are known to be positive when they are
// cast to unsigned.
bool Inside(const RECT& rect, uint32_t width, uint32_t height) {
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         static_cast<uint32_t>(rect.right) <= width && static_cast<uint32_t>(rect.bottom) <= height;
}

// DXT rectangles start on a block and end on one or at the edge.
bool BlockAligned(const RECT& rect, uint32_t width, uint32_t height) {
  // On a surface 10 pixels wide, a right edge of 8 or 10 passes and 9 fails, because 9 would cut
  // through a block that goes on.
  return rect.left % 4 == 0 && rect.top % 4 == 0 &&
         (rect.right % 4 == 0 || static_cast<uint32_t>(rect.right) == width) &&
         (rect.bottom % 4 == 0 || static_cast<uint32_t>(rect.bottom) == height);
}

// Holds a surface lock for a scope, so every return after it unlocks. It takes no reference, so
// the surface must outlive it, and it can't be copied because two destructors would unlock twice.
class SurfaceLock {
 public:
  SurfaceLock(IDirect3DSurface9* surface, const RECT* rect, uint32_t flags) : surface_(surface) {
    result_ = surface->LockRect(&locked_, rect, flags);
    // A lock that succeeds without usable memory is turned into a failure. It is undone here
    // because the destructor skips unlocking once result_ is a failure.
    if (SUCCEEDED(result_) && (!locked_.pBits || locked_.Pitch <= 0)) {
      surface->UnlockRect();
      result_ = D3DERR_INVALIDCALL;
    }
  }
  ~SurfaceLock() {
    if (SUCCEEDED(result_)) surface_->UnlockRect();
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  HRESULT result() const { return result_; }
  uint8_t* bits() const { return static_cast<uint8_t*>(locked_.pBits); }
  uint32_t pitch() const { return static_cast<uint32_t>(locked_.Pitch); }

 private:
  IDirect3DSurface9* surface_;
  D3DLOCKED_RECT locked_{};
  HRESULT result_;
};

}  // namespace

// Hands out the thread's own string and not a copy: the next SetImageError on this thread changes
// the text behind the reference.
const std::string& LastImageError() { return lastImageError; }

void SetImageError(std::string text) { lastImageError = std::move(text); }

HRESULT DecodeImageFile(const void* data, uint32_t size, platform::image::Image& image) {
  if (!data || size == 0) {
    SetImageError("no image data");
    return D3DERR_INVALIDCALL;
  }
  std::string error;
  if (!platform::image::DecodeImage({static_cast<const uint8_t*>(data), size}, image, error)) {
    SetImageError(std::move(error));
    return D3DXERR_INVALIDDATA;
  }
  // Empties the reason so that text from an earlier failure isn't taken for this call's.
  SetImageError({});
  return D3D_OK;
}

// Format, resource type and file format are cast without a table, so the image library's numbers
// must equal the D3D ones.
D3DXIMAGE_INFO MakeImageInfo(const platform::image::ImageInfo& info) {
  D3DXIMAGE_INFO out{};
  out.Width = info.width;
  out.Height = info.height;
  out.Depth = info.depth;
  out.MipLevels = info.mipLevels;
  out.Format = static_cast<D3DFORMAT>(info.format);
  out.ResourceType = static_cast<D3DRESOURCETYPE>(info.resourceType);
  out.ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(info.fileFormat);
  return out;
}

// Copies no pixels: `bits` points into the level's own bytes, so the image must stay alive and
// unchanged while the result is in use.
PixelMemory LevelMemory(const platform::image::Image& image, uint32_t face, uint32_t mip) {
  const platform::image::ImageLevel& level = image.Level(face, mip);
  return {static_cast<D3DFORMAT>(image.format), level.bytes.data(), level.pitch, level.width,
          level.height};
}

bool ResolveFilter(uint32_t filter, uint32_t defaultFilter, uint32_t* resolved) {
  // The default has to be replaced before the kind is taken, as the low byte of D3DX_DEFAULT is no
  // valid kind. A filter of 0 is refused, and `resolved` is written on success only.
  if (filter == D3DX_DEFAULT) filter = defaultFilter;
  const uint32_t kind = filter & 0xFF;
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return false;
  *resolved = filter;
  return true;
}

// All argument checks come before the lock, so a refused call has not written to the target.
HRESULT LoadSurfacePixels(IDirect3DSurface9* dest, const RECT* destRect, const PixelMemory& source,
                          const RECT* srcRect, uint32_t filter, D3DCOLOR colorKey) {
  if (!dest || !source.bits || !IsKnownFormat(source.format)) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = dest->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  if (!IsKnownFormat(desc.Format)) return D3DERR_INVALIDCALL;
  const RECT d = destRect ? *destRect : RECT{0, 0, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height)};
  const RECT s = srcRect ? *srcRect : RECT{0, 0, static_cast<int32_t>(source.width), static_cast<int32_t>(source.height)};
  if (!Inside(d, desc.Width, desc.Height) || !Inside(s, source.width, source.height))
    return D3DERR_INVALIDCALL;
  uint32_t resolved = 0;
  if (!ResolveFilter(filter, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, &resolved)) return D3DERR_INVALIDCALL;
  const PixelFormat destLayout = ImageFormat(desc.Format);
  const PixelFormat sourceLayout = ImageFormat(source.format);
  // Only the target has to sit on blocks, because it is written in whole blocks. A DXT source
  // rectangle may start anywhere, since ReadPixels decodes the blocks around it.
  if (platform::image::IsBlockCompressed(destLayout) && !BlockAligned(d, desc.Width, desc.Height))
    return D3DERR_INVALIDCALL;

  // Locking just the rectangle makes lock.bits() point at its corner, so both paths below write
  // from row 0 without adding d.left or d.top.
  SurfaceLock lock(dest, &d, 0);
  if (FAILED(lock.result())) return lock.result();
  const uint32_t destWidth = static_cast<uint32_t>(d.right - d.left);
  const uint32_t destHeight = static_cast<uint32_t>(d.bottom - d.top);
  const uint32_t sourceWidth = static_cast<uint32_t>(s.right - s.left);
  const uint32_t sourceHeight = static_cast<uint32_t>(s.bottom - s.top);

  // The same layout at the same size is copied as it is (DXT blocks stay as they are).
  const bool sameShape = destWidth == sourceWidth && destHeight == sourceHeight;
  // Copying DXT blocks avoids the loss of encoding them again. A colour key needs the single
  // pixels, and a source that starts inside a block has no whole blocks to copy, so both take the
  // long way.
  if (sameShape && destLayout == sourceLayout && colorKey == 0 &&
      (!platform::image::IsBlockCompressed(sourceLayout) || BlockAligned(s, source.width, source.height))) {
    const size_t rowBytes = static_cast<size_t>(platform::image::RowBytes(sourceLayout, sourceWidth));
    const uint32_t rows = platform::image::RowCount(sourceLayout, sourceHeight);
    const bool blocks = platform::image::IsBlockCompressed(sourceLayout);
    // DXT memory is stepped in rows of blocks: a top of 8 starts at row 2.
    const uint32_t firstRow = blocks ? s.top / 4 : s.top;
    const size_t offset = static_cast<size_t>(platform::image::RowBytes(sourceLayout, s.left));
    for (uint32_t row = 0; row < rows; ++row)
      std::memcpy(lock.bits() + size_t{lock.pitch()} * row,
                  source.bits + size_t{source.pitch} * (firstRow + row) + offset, rowBytes);
    return D3D_OK;
  }

  BgraPixels pixels = ReadPixels(source, s.left, s.top, s.right, s.bottom);
  // Keying must come before scaling: a filter blends key pixels with their neighbours, and the
  // blended values would no longer match the key.
  ApplyColorKey(pixels, colorKey);
  const BgraPixels scaled = Resample(pixels, destWidth, destHeight, resolved);
  WritePixels(scaled, desc.Format, lock.bits(), lock.pitch());
  return D3D_OK;
}

}  // namespace platform::gfx

using platform::gfx::LoadSurfacePixels;
using platform::gfx::PixelMemory;

// Invalid arguments return before the kept reason is touched, and `info` is written only when the
// read succeeds.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, uint32_t size, D3DXIMAGE_INFO* info) {
  if (!data || size == 0 || !info) return D3DERR_INVALIDCALL;
  platform::image::ImageInfo read;
  std::string error;
  if (!platform::image::ReadImageInfo({static_cast<const uint8_t*>(data), size}, read, error)) {
    platform::gfx::SetImageError(std::move(error));
    return D3DXERR_INVALIDDATA;
  }
  platform::gfx::SetImageError({});
  *info = platform::gfx::MakeImageInfo(read);
  return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* dest, const void*,
                                        const platform::win::RECT* destRect, const void* data,
                                        uint32_t size, const platform::win::RECT* srcRect,
                                        uint32_t filter, D3DCOLOR colorKey,
                                        D3DXIMAGE_INFO* srcInfo) {
  if (!dest) return D3DERR_INVALIDCALL;
  platform::image::Image image;
  const HRESULT hr = platform::gfx::DecodeImageFile(data, size, image);
  if (FAILED(hr)) return hr;
  // Filled as soon as decoding succeeds, so the caller gets the information even if the load below
  // fails.
  if (srcInfo) *srcInfo = platform::gfx::MakeImageInfo(image.info);
  return LoadSurfacePixels(dest, destRect, platform::gfx::LevelMemory(image, 0, 0), srcRect, filter,
                           colorKey);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const void*,
                                   const platform::win::RECT* destRect, IDirect3DSurface9* source,
                                   const void*, const platform::win::RECT* srcRect,
                                   uint32_t filter, D3DCOLOR colorKey) {
  // A surface can't be loaded from itself, as the source stays locked while LoadSurfacePixels
  // locks the target.
  if (!dest || !source || dest == source) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = source->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  D3DLOCKED_RECT locked{};
  // The whole source is locked, so srcRect keeps counting from the surface's pixel (0, 0).
  hr = source->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  if (locked.pBits && locked.Pitch > 0) {
    const PixelMemory memory{desc.Format, static_cast<const uint8_t*>(locked.pBits),
                             static_cast<uint32_t>(locked.Pitch), desc.Width, desc.Height};
    hr = LoadSurfacePixels(dest, destRect, memory, srcRect, filter, colorKey);
  } else {
    hr = D3DERR_INVALIDCALL;
  }
  source->UnlockRect();
  return hr;
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const void*,
                                  const platform::win::RECT* destRect, const void* srcMemory,
                                  D3DFORMAT srcFormat, uint32_t srcPitch, const void*,
                                  const platform::win::RECT* srcRect, uint32_t filter,
                                  D3DCOLOR colorKey) {
  // Raw memory has no size of its own, so the rectangle is required and its right and bottom edges
  // serve as width and height. For left 16, top 8, right 48, bottom 40 the memory counts as 48 x
  // 40 and 32 x 32 pixels are read. srcMemory must therefore point at pixel (0, 0), not at the
  // rectangle's corner.
  if (!srcRect || srcRect->right <= 0 || srcRect->bottom <= 0 || srcPitch == 0)
    return D3DERR_INVALIDCALL;
  const PixelMemory memory{srcFormat, static_cast<const uint8_t*>(srcMemory), srcPitch,
                           static_cast<uint32_t>(srcRect->right), static_cast<uint32_t>(srcRect->bottom)};
  return LoadSurfacePixels(dest, destRect, memory, srcRect, filter, colorKey);
}
