/*
 * Builds Direct3D textures from sizes, encoded images and image files, and writes further images
 * into textures that already exist. The file and memory forms of creation meet in
 * CreateFromMemory, which reads the image header, settles the format, creates the texture and then
 * updates the object's fields. The free functions add allocation, and release on failure, around
 * those methods, and LoadTexture first looks for a registered texture under the device lock.
 * LoadAt and AddPiece share the reading and placing steps, but one draws at once while the other
 * stores the bytes in pieces.
 */
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "vlib/text/cp932_file_part.h"
#include "device/graphics/application/current_device.h"
#include "device/graphics/application/d3d_application.h"
#include "device/graphics/resources/d3d_texture.h"
#include "device/graphics/application/device_format_fallback.h"
#include "device/graphics/application/device_lock.h"
#include "device/graphics/resources/image_bytes.h"
#include "platform/gfx/d3dx/d3dx_texture.h"
#include "vlib/text/error_text.h"
#include "vlib/log.h"

namespace {

// Divisor for image dimensions. Both 0 and 1 give 1, so the divisions in CreateFromMemory never
// divide by zero.
uint32_t TextureReduce() { return g_TextureReduce > 1 ? g_TextureReduce : 1; }

// The 9Ex device has no managed pool.
D3DPOOL DevicePool(D3DPOOL pool) { return pool == D3DPOOL_MANAGED ? D3DPOOL_DEFAULT : pool; }

// Runs `create(pool)` and, when the default pool is out of memory, once more in system memory;
// `*pool` is the pool the result lives in.
template <class Create>
HRESULT CreateWithPoolRule(D3DPOOL* pool, Create create) {
  *pool = DevicePool(*pool);
  HRESULT hr = create(*pool);
  // Only these two out-of-memory codes earn a second try; other failures go back to the caller as
  // they are. A managed request has already become a default-pool one here, so it can fall back
  // too.
  if (FAILED(hr) && *pool == D3DPOOL_DEFAULT &&
      (hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY)) {
    *pool = D3DPOOL_SYSTEMMEM;
    // The callable runs a second time here, so it must take the pool from its argument and
    // tolerate an earlier failed run.
    hr = create(*pool);
  }
  return hr;
}

// Reads a file's image bytes and its size for the load-at and piece operations.
HRESULT ReadSizedImage(const char* name, ImageBytes* bytes, D3DXIMAGE_INFO* info) {
  ReadImageBytes(name, ImageCacheInUse(), bytes);
  // Callers test bytes->empty() again to tell a file that gave no bytes, where they return without
  // logging, from a bad image header, which they do log.
  if (bytes->empty()) return E_FAIL;
  return D3DXGetImageInfoFromFileInMemory(bytes->data(), bytes->size, info);
}

// (x, y, x + width, y + height), refused when it leaves the 32-bit range.
bool PlaceRect(int x, int y, const D3DXIMAGE_INFO& info, platform::win::RECT* rect) {
  // Widening x first makes the sum 64-bit. With x = 2147483000 and a width of 1000 the right edge
  // is 2147484000, above the limit of 2147483647, so the rectangle is refused. A negative x is
  // allowed, since adding an unsigned width can only raise it.
  const int64_t right = int64_t{x} + info.Width;
  const int64_t bottom = int64_t{y} + info.Height;
  if (right > std::numeric_limits<int32_t>::max() ||
      bottom > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  *rect = platform::win::RECT{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  return true;
}

}  // namespace

HRESULT D3DTexture::Create(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                           D3DPOOL pool) {
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  if (!device) return E_FAIL;
  // The old texture is given up before the new one is made, so a failure below leaves the object
  // without a texture.
  texture.reset();
  // Assigned rather than or-ed in, so a cube flag left by earlier content goes away. The private
  // flag also stops ReleaseKeepingTexture from keeping this texture.
  flags = kFlagPrivate;
  if (format == D3DFMT_UNKNOWN) format = g_D3DApplication->present.BackBufferFormat;
  ComPtr<IDirect3DTexture9> made;
  const HRESULT hr = CreateWithPoolRule(&pool, [&](D3DPOOL tryPool) {
    return D3DXCreateTexture(device, width, height, 1, usage, format, tryPool, made.put());
  });
  if (FAILED(hr)) {
    LogPrintf("%s: %s", "D3DTexture::Create", D3DErrorText(hr));
    return hr;
  }
  // D3DX may adjust the requested size to what the device supports, so the real size is read back
  // from level 0. The image and source sizes keep the numbers that were asked for.
  D3DSURFACE_DESC desc{};
  made->GetLevelDesc(0, &desc);
  texture = ComPtr<IDirect3DBaseTexture9>::Share(made.get());
  texWidth = desc.Width;
  texHeight = desc.Height;
  imageWidth = sourceWidth = width;
  imageHeight = sourceHeight = height;
  this->usage = usage;
  this->format = format;
  // This is the pool the texture ended up in after any fallback, not the one requested; Restore
  // creates its replacement from it.
  this->pool = pool;
  return D3D_OK;
}

HRESULT D3DTexture::Create(const void* data, uint32_t size, uint32_t usage, D3DFORMAT format,
                           D3DPOOL pool, const char* name) {
  return CreateFromMemory(data, size, false, usage, format, pool, name);
}

HRESULT D3DTexture::CreateCubeTex(const void* data, uint32_t size, D3DFORMAT format) {
  return CreateFromMemory(data, size, true, 0, format, D3DPOOL_DEFAULT, nullptr);
}

HRESULT D3DTexture::CreateFromMemory(const void* data, uint32_t size, bool cube,
                                     uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                     const char* name) {
  IDirect3DDevice9Ex* device = CurrentD3DDevice();
  if (!device) return E_FAIL;
  D3DXIMAGE_INFO info{};
  HRESULT hr = D3DXGetImageInfoFromFileInMemory(data, size, &info);
  // A failed header read skips both format choice and creation and falls through to the shared
  // error exit, which logs it once.
  if (SUCCEEDED(hr)) {
    // No format asked for: the image's own.
    if (format == D3DFMT_UNKNOWN) format = info.Format;
    hr = ResolveDeviceFormat(D3DRTYPE_TEXTURE, &format);
  }

  const uint32_t reduce = TextureReduce();
  // At full size the pixels are copied without scaling; a reduced load has to shrink the image.
  // With a reduce of 2, a 512 by 256 image asks for a 256 by 128 texture.
  const uint32_t filter = reduce > 1 ? D3DX_FILTER_LINEAR : D3DX_FILTER_NONE;
  ComPtr<IDirect3DBaseTexture9> made;
  if (SUCCEEDED(hr)) {
    hr = CreateWithPoolRule(&pool, [&](D3DPOOL tryPool) {
      if (cube) {
        IDirect3DCubeTexture9* created = nullptr;
        const HRESULT result = D3DXCreateCubeTextureFromFileInMemoryEx(
            device, data, size, info.Width / reduce, g_TextureMipLevels, usage, format, tryPool,
            filter, D3DX_DEFAULT, 0, nullptr, nullptr, &created);
        made = ComPtr<IDirect3DBaseTexture9>::Adopt(created);
        return result;
      }
      IDirect3DTexture9* created = nullptr;
      const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
          device, data, size, info.Width / reduce, info.Height / reduce, g_TextureMipLevels,
          usage, format, tryPool, filter, D3DX_DEFAULT, 0, nullptr, nullptr, &created);
      made = ComPtr<IDirect3DBaseTexture9>::Adopt(created);
      return result;
    });
  }
  // A success code without a texture is turned into E_FAIL, so the code below can rely on a
  // non-null pointer.
  if (FAILED(hr) || !made) {
    if (SUCCEEDED(hr)) hr = E_FAIL;
    if (cube) {
      LogPrintf("%s: %s", "D3DTexture::CreateCubeTex(memory)", D3DErrorText(hr));
    } else {
      LogPrintf("%s: %s \"%s\"", "D3DTexture::Create(memory)", D3DErrorText(hr),
                name ? name : "(NULL)");
    }
    return hr;
  }

  // Fields change only from here on, so a failed load leaves the previous texture, its sizes and
  // its cube flag in agreement.
  D3DSURFACE_DESC desc{};
  if (cube) {
    static_cast<IDirect3DCubeTexture9*>(made.get())->GetLevelDesc(0, &desc);
    flags |= kFlagCube;
  } else {
    static_cast<IDirect3DTexture9*>(made.get())->GetLevelDesc(0, &desc);
    // The object may have held a cube map before, and a stale flag would make later casts treat
    // this texture as one.
    flags &= ~kFlagCube;
  }
  texture = made;
  texWidth = desc.Width;
  texHeight = desc.Height;
  // The image cannot cover more than the texture has. A 300-wide image in a 512-wide texture gives
  // 300, while a 512-wide image reduced to 256 gives 256; sourceWidth keeps the unreduced number.
  imageWidth = info.Width < texWidth ? info.Width : texWidth;
  imageHeight = info.Height < texHeight ? info.Height : texHeight;
  sourceWidth = info.Width;
  sourceHeight = info.Height;
  this->usage = usage;
  this->format = format;
  this->pool = pool;
  this->filter = filter;
  return D3D_OK;
}

HRESULT D3DTexture::Create(const char* name, uint32_t usage, D3DFORMAT format, D3DPOOL pool) {
  return CreateFromFile(name, false, usage, format, pool);
}

HRESULT D3DTexture::CreateCubeTex(const char* name, D3DFORMAT format) {
  return CreateFromFile(name, true, 0, format, D3DPOOL_DEFAULT);
}

HRESULT D3DTexture::CreateFromFile(const char* name, bool cube, uint32_t usage,
                                   D3DFORMAT format, D3DPOOL pool) {
  if (!CurrentD3DDevice()) return E_FAIL;
  const char* logFunction = cube ? "D3DTexture::CreateCubeTex(file)" : "D3DTexture::Create(file)";
  const char* logName = name ? name : "(NULL)";
  ImageBytes bytes;
  // The bytes are read before anything in the object changes, so an unreadable file leaves the
  // existing texture and name alone.
  ReadImageBytes(name, ImageCacheInUse(), &bytes);
  if (bytes.empty()) {
    LogPrintf("%s: %s \"%s\"", logFunction, D3DErrorText(E_FAIL), logName);
    return E_FAIL;
  }
  texture.reset();
  if (!SetName(name)) {
    LogPrintf("%s: %s \"%s\"", logFunction, D3DErrorText(E_OUTOFMEMORY), logName);
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = cube ? CreateFromMemory(bytes.data(), bytes.size, true, 0, format,
                                             D3DPOOL_DEFAULT, name)
                          : CreateFromMemory(bytes.data(), bytes.size, false, usage, format,
                                             pool, name);
  // A displayName that is already set wins over the one derived from the file name.
  if (SUCCEEDED(hr) && !displayName) displayName = FilePartCp932(name);
  return hr;
}

HRESULT D3DTexture::Load(const void* data, uint32_t size, const platform::win::RECT* dest) {
  if (!CurrentD3DDevice()) return E_FAIL;
  ComPtr<IDirect3DSurface9> level0;
  // This error stands when Texture2D gives nothing to draw into, and is then logged and returned.
  HRESULT hr = D3DERR_INVALIDCALL;
  if (IDirect3DTexture9* plain = Texture2D()) hr = plain->GetSurfaceLevel(0, level0.put());
  if (SUCCEEDED(hr)) {
    // Only level 0 is written, so other mip levels keep their earlier content. Without a filter
    // the image is not scaled to fit dest, which is why LoadAt passes a rectangle of exactly the
    // image's size.
    hr = D3DXLoadSurfaceFromFileInMemory(level0.get(), nullptr, dest, data, size, nullptr,
                                         D3DX_FILTER_NONE, 0, nullptr);
  }
  if (FAILED(hr)) LogPrintf("%s: %s", "D3DTexture::Load", D3DErrorText(hr));
  return hr;
}

HRESULT D3DTexture::LoadAt(const char* name, int x, int y) {
  ImageBytes bytes;
  D3DXIMAGE_INFO info{};
  HRESULT hr = ReadSizedImage(name, &bytes, &info);
  if (bytes.empty()) return E_FAIL;
  platform::win::RECT rect{};
  // A 64 by 32 image placed at (10, 20) gets the rectangle (10, 20, 74, 52).
  if (SUCCEEDED(hr) && !PlaceRect(x, y, info, &rect)) hr = E_INVALIDARG;
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DTexture::LoadAt", D3DErrorText(hr), name);
    return hr;
  }
  return Load(bytes.data(), bytes.size, &rect);
}

HRESULT D3DTexture::AddPiece(const char* name, int x, int y) {
  D3DTexturePiece piece;
  D3DXIMAGE_INFO info{};
  HRESULT hr = ReadSizedImage(name, &piece.bytes, &info);
  if (piece.bytes.empty()) return E_FAIL;
  if (SUCCEEDED(hr) && !PlaceRect(x, y, info, &piece.rect)) hr = E_INVALIDARG;
  if (FAILED(hr)) {
    LogPrintf("%s: %s \"%s\"", "D3DTexture::AddPiece", D3DErrorText(hr), name);
    return hr;
  }
  // The guard covers just the append, so other users of the lock do not wait for the header check
  // above. The move hands the bytes to pieces, including any cache reference, so they outlive an
  // eviction from the cache.
  DeviceLockGuard lock(g_DeviceLock);
  pieces.push_back(std::move(piece));
  return D3D_OK;
}

namespace {

// A new registered texture for one of the creation calls; the half-made texture is released
// on failure.
template <class Create>
HRESULT MakeTexture(D3DTexture** out, Create create) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!CurrentD3DDevice()) return E_FAIL;
  auto* texture = new (std::nothrow) D3DTexture();
  if (!texture) return E_OUTOFMEMORY;
  const HRESULT hr = create(texture);
  if (FAILED(hr)) {
    // The object is reference counted, so a failed one is given up through Release instead of
    // delete; the caller's pointer stays null.
    texture->Release();
    return hr;
  }
  *out = texture;
  return hr;
}

}  // namespace

HRESULT LoadTexture(const char* name, uint32_t loadFlags, uint32_t usage, D3DFORMAT format,
                    D3DPOOL pool, D3DTexture** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Checked before the lookup, so without a device even a registered texture is not handed out.
  if (!CurrentD3DDevice()) return E_FAIL;
  if (!(loadFlags & kLoadTextureForceNew)) {
    DeviceLockGuard lock(g_DeviceLock);
    // The lookup and AddRef share one lock scope, so no other holder of the lock can drop the
    // texture in between. Only name and format are passed to Find; on a hit the usage and pool
    // arguments have no effect.
    if (D3DTexture* found = D3DTexture::Find(name, true, format)) {
      found->AddRef();
      *out = found;
      return S_OK;
    }
  }
  return MakeTexture(out, [&](D3DTexture* texture) {
    return texture->Create(name, usage, format, pool);
  });
}

HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t usage, D3DFORMAT format,
                      D3DPOOL pool, D3DTexture** out) {
  return MakeTexture(out, [&](D3DTexture* texture) {
    return texture->Create(width, height, usage, format, pool);
  });
}

HRESULT CreateTextureFromMemory(const void* data, uint32_t size, uint32_t usage,
                                D3DFORMAT format, D3DPOOL pool, D3DTexture** out) {
  return MakeTexture(out, [&](D3DTexture* texture) {
    // The name serves only the error log in CreateFromMemory, which prints (NULL) for a null one.
    return texture->Create(data, size, usage, format, pool, nullptr);
  });
}
