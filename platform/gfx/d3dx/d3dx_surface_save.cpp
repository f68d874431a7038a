/*
 * Encodes a surface or a texture as an image file and returns it in a buffer or writes it to disk.
 * A surface is locked by WithSurfaceMemory, its rectangle is checked, and EncodeRegion fills a
 * byte vector; the buffer or the disk file is made only after that has succeeded. A texture saved
 * as DDS goes through EncodeWholeTexture with its faces and levels, while other formats save a
 * single surface. Encoder and write failures pass through Fail, which keeps the reason.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/codepage/codepage.h"
#include "platform/codepage/file_names.h"
#include "platform/fs/temp_file.h"
#include "platform/gfx/effect/d3dx_effect.h"
#include "platform/gfx/d3dx/d3dx_load.h"
#include "platform/image/pixel_format.h"

namespace {

using platform::gfx::PixelMemory;
using platform::image::PixelFormat;
using platform::win::RECT;

// JPEG quality of saved files (screenshots).
constexpr int kJpegQuality = 90;

// E_FAIL marks a failed encoder or file write, with the reason kept. Invalid arguments return
// D3DERR_INVALIDCALL instead and leave the kept reason alone.
HRESULT Fail(std::string text) {
  platform::gfx::SetImageError(std::move(text));
  return E_FAIL;
}

// A level or face read back for a DDS file, in the layout it is held in.
platform::image::ImageLevel CopyLevel(const PixelMemory& memory, const RECT& rect) {
  // Copies bytes without converting, so DXT blocks stay as they are. The rectangle must start on a
  // block for DXT: EncodeRegion tests this, and EncodeWholeTexture starts at (0, 0).
  const PixelFormat layout = platform::gfx::ImageFormat(memory.format);
  const bool blocks = platform::image::IsBlockCompressed(layout);
  platform::image::ImageLevel level;
  level.width = static_cast<uint32_t>(rect.right - rect.left);
  level.height = static_cast<uint32_t>(rect.bottom - rect.top);
  // The copy is packed: its pitch is just the bytes of a row, so padding at the end of the
  // surface's rows is left out.
  level.pitch = static_cast<uint32_t>(platform::image::RowBytes(layout, level.width));
  const uint32_t rows = platform::image::RowCount(layout, level.height);
  level.bytes.resize(size_t{level.pitch} * rows);
  const size_t offset = static_cast<size_t>(platform::image::RowBytes(layout, rect.left));
  // Rows are rows of blocks for DXT, so a top of 12 starts at row 3.
  const uint32_t first = blocks ? rect.top / 4 : rect.top;
  for (uint32_t row = 0; row < rows; ++row)
    std::memcpy(level.bytes.data() + size_t{level.pitch} * row,
                memory.bits + size_t{memory.pitch} * (first + row) + offset, level.pitch);
  return level;
}

HRESULT EncodeDdsFile(const platform::image::Image& image, std::vector<uint8_t>& file) {
  std::string error;
  if (!platform::image::EncodeDds(image, file, error)) return Fail(std::move(error));
  return D3D_OK;
}

HRESULT EncodeRegion(D3DXIMAGE_FILEFORMAT format, const PixelMemory& memory, const RECT& rect,
                     std::vector<uint8_t>& file) {
  const PixelFormat layout = platform::gfx::ImageFormat(memory.format);
  const bool blocks = platform::image::IsBlockCompressed(layout);
  // DDS can hold the surface's own layout, so it is kept when the rectangle allows a direct copy.
  // A DXT rectangle that starts inside a block, such as left 6, can't be cut out of the blocks and
  // is decoded below.
  if (format == D3DXIFF_DDS && (!blocks || (rect.left % 4 == 0 && rect.top % 4 == 0))) {
    platform::image::Image image;
    image.format = layout;
    image.levels.push_back(CopyLevel(memory, rect));
    return EncodeDdsFile(image, file);
  }
  const platform::gfx::BgraPixels pixels =
      platform::gfx::ReadPixels(memory, rect.left, rect.top, rect.right, rect.bottom);
  const platform::image::BgraView view{pixels.width, pixels.height, pixels.width * 4,
                                       pixels.bytes.data()};
  // The source layout decides about alpha, because the working pixels have an alpha byte whatever
  // the source format was. JPEG has no alpha, so its encoder isn't told.
  const bool alpha = platform::image::HasAlpha(layout);
  std::string error;
  bool done = false;
  switch (format) {
    case D3DXIFF_BMP:
    case D3DXIFF_DIB: done = platform::image::EncodeBmp(view, alpha, file, error); break;
    case D3DXIFF_PNG: done = platform::image::EncodePng(view, alpha, file, error); break;
    case D3DXIFF_JPG: done = platform::image::EncodeJpeg(view, kJpegQuality, file, error); break;
    // Reached only for a DXT rectangle that starts inside a block; it is saved uncompressed.
    case D3DXIFF_DDS: {
      platform::image::Image image;
      image.format = PixelFormat::A8R8G8B8;
      image.levels.push_back({pixels.width, pixels.height, pixels.width * 4, pixels.bytes});
      return EncodeDdsFile(image, file);
    }
    default: return D3DERR_INVALIDCALL;
  }
  return done ? D3D_OK : Fail(std::move(error));
}

// Locks the surface for reading and hands its memory to `use`.
template <class Use>
HRESULT WithSurfaceMemory(IDirect3DSurface9* surface, Use use) {
  // The format is checked before locking, so `use` sees only formats the helpers can read. The
  // memory is valid until `use` returns, so `use` has to copy what it keeps; its result becomes
  // the result of the call.
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  if (!platform::gfx::IsKnownFormat(desc.Format)) return D3DERR_INVALIDCALL;
  D3DLOCKED_RECT locked{};
  hr = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  if (locked.pBits && locked.Pitch > 0) {
    hr = use(PixelMemory{desc.Format, static_cast<const uint8_t*>(locked.pBits),
                         static_cast<uint32_t>(locked.Pitch), desc.Width, desc.Height});
  } else {
    hr = D3DERR_INVALIDCALL;
  }
  // Both branches above come through here, so a lock with no usable memory is released too.
  surface->UnlockRect();
  return hr;
}

// The bytes are copied into a new buffer that the caller then owns, so the vector can go away.
HRESULT ToBuffer(const std::vector<uint8_t>& file, ID3DXBuffer** buffer) {
  HRESULT hr = D3DXCreateBuffer(static_cast<uint32_t>(file.size()), buffer);
  if (FAILED(hr)) return hr;
  std::memcpy((*buffer)->GetBufferPointer(), file.data(), file.size());
  return D3D_OK;
}

HRESULT EncodeSurface(D3DXIMAGE_FILEFORMAT format, IDirect3DSurface9* surface, const RECT* srcRect,
                      std::vector<uint8_t>& file) {
  if (!surface) return D3DERR_INVALIDCALL;
  return WithSurfaceMemory(surface, [&](const PixelMemory& memory) {
    const RECT rect = srcRect ? *srcRect
                              : RECT{0, 0, static_cast<int32_t>(memory.width), static_cast<int32_t>(memory.height)};
    // ReadPixels and CopyLevel don't check bounds, so this test is what keeps them inside the
    // locked memory. It sits inside the lock callback because `memory` carries the surface size.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        static_cast<uint32_t>(rect.right) > memory.width || static_cast<uint32_t>(rect.bottom) > memory.height)
      return D3DERR_INVALIDCALL;
    return EncodeRegion(format, memory, rect, file);
  });
}

// Every level of every face, for a DDS file.
HRESULT EncodeWholeTexture(IDirect3DBaseTexture9* texture, std::vector<uint8_t>& file) {
  // The caller has let through only 2D and cube textures, so a texture that is no cube can be cast
  // to the 2D interface.
  const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
  platform::image::Image image;
  image.faces = cube ? 6 : 1;
  image.mipLevels = texture->GetLevelCount();
  // Levels are added face by face, largest first: with 3 levels, level 1 of face 2 lands at index
  // 2 * 3 + 1 = 7. Swapping the loops would change the order the encoder gets.
  for (uint32_t face = 0; face < image.faces; ++face) {
    for (uint32_t level = 0; level < image.mipLevels; ++level) {
      ComPtr<IDirect3DSurface9> surface;
      HRESULT hr = cube ? static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
                              static_cast<D3DCUBEMAP_FACES>(face), level, surface.put())
                        : static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(level, surface.put());
      if (FAILED(hr)) return hr;
      hr = WithSurfaceMemory(surface.get(), [&](const PixelMemory& memory) {
        // Set again for each level, to the same value, since all surfaces of a texture share its
        // format.
        image.format = platform::gfx::ImageFormat(memory.format);
        image.levels.push_back(CopyLevel(memory, RECT{0, 0, static_cast<int32_t>(memory.width),
                                                      static_cast<int32_t>(memory.height)}));
        return D3D_OK;
      });
      if (FAILED(hr)) return hr;
    }
  }
  return EncodeDdsFile(image, file);
}

}  // namespace

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const void*,
                                      const platform::win::RECT* srcRect) {
  // The output is cleared before any work, so the caller finds null there if encoding fails.
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  std::vector<uint8_t> file;
  const HRESULT hr = EncodeSurface(format, surface, srcRect, file);
  if (FAILED(hr)) return hr;
  return ToBuffer(file, buffer);
}

HRESULT D3DXSaveSurfaceToFileW(const wchar_t* path, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const void*,
                               const platform::win::RECT* srcRect) {
  if (!path || !*path) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> file;
  // Encoding comes before anything on disk is touched, so a failed encode leaves an existing file
  // as it was.
  const HRESULT hr = EncodeSurface(format, surface, srcRect, file);
  if (FAILED(hr)) return hr;

  std::string native = platform::codepage::wide_to_file_name(path);
  if (native.empty()) return D3DERR_INVALIDCALL;
  // Paths may arrive with Windows separators: shots\a.png becomes shots/a.png.
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  // The same safe save as every other file: a unique temporary, flushed, moved over the target.
  uint32_t error = 0;
  if (!platform::fs::replace_file_contents(native, file.data(), file.size(), error))
    return Fail("cannot write " + native + " (error " + std::to_string(error) + ")");
  // A finished save empties the kept reason; the variants that return a buffer leave it as it is.
  platform::gfx::SetImageError({});
  return D3D_OK;
}

HRESULT D3DXSaveTextureToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DBaseTexture9* texture, const void* palette) {
  if (!buffer || !texture) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  const D3DRESOURCETYPE type = texture->GetType();
  // The casts below rely on this test: other types, such as volume textures, don't have these
  // surface methods.
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_CUBETEXTURE) return D3DERR_INVALIDCALL;
  if (format == D3DXIFF_DDS) {
    std::vector<uint8_t> file;
    const HRESULT hr = EncodeWholeTexture(texture, file);
    if (FAILED(hr)) return hr;
    return ToBuffer(file, buffer);
  }
  // These formats are saved as one picture, so the largest level is taken, and for a cube the
  // positive X face. The null rectangle passed on means the whole surface.
  ComPtr<IDirect3DSurface9> surface;
  const HRESULT hr = type == D3DRTYPE_CUBETEXTURE
                         ? static_cast<IDirect3DCubeTexture9*>(texture)->GetCubeMapSurface(
                               D3DCUBEMAP_FACE_POSITIVE_X, 0, surface.put())
                         : static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, surface.put());
  if (FAILED(hr)) return hr;
  return D3DXSaveSurfaceToFileInMemory(buffer, format, surface.get(), palette, nullptr);
}
